#pragma once
#include <QProxyStyle>

// Placeholder until the tab style is built.
class CustomTabStyle : public QProxyStyle
{
};
