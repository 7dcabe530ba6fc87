#pragma once

#include <functional>

class Parameter;
class ParameterWidget;
class QWidget;

// What the transform panel does when an option editor signals: the user asks for processing at once,
// or the user is busy in the editor. Each hook gets the editor that signalled. (A value the editor
// writes is announced by the option itself.)
struct ParameterWidgetHooks
{
    std::function<void(ParameterWidget *)> processNow;
    std::function<void(ParameterWidget *)> interaction;
};

// The editor of the option's kind, a child of the panel, with its signals connected to the hooks;
// null for a null option.
QWidget *createParameterWidget(QWidget *panel, Parameter *parameter, const ParameterWidgetHooks &hooks);
