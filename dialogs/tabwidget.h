// A tab widget with its tabs on the left, wide and low, whose labels are
// drawn turned so that a style turning left-hand labels shows them level.
#pragma once

#include <QRect>
#include <QTabBar>
#include <QTabWidget>

// The rectangle a tab's label is drawn in before the painter is turned:
// 200 wide and as high as the tab is wide, centred on the tab's rectangle
// taken 200 high.
QRect Turned_Label_Rect(const QRect &tab);

class TabBars : public QTabBar
{
public:
    ~TabBars() override;

protected:
    void paintEvent(QPaintEvent *) override;
    QSize tabSizeHint(int index) const override;
};

class TabWidget : public QTabWidget
{
public:
    explicit TabWidget(QWidget *parent = nullptr);
    ~TabWidget() override;
};
