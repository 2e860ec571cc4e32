// Draws the editor's tab bar: tabs of one size in proportion to the window,
// no tab frames, a filled inset rectangle behind the selected tab's text.
#pragma once

#include <QProxyStyle>

class CustomTabStyle : public QProxyStyle
{
public:
    ~CustomTabStyle() override;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};
