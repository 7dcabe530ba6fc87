#pragma once

#include "widgets/InterfaceHelpers.h"

#include <QAbstractScrollArea>
#include <QString>

#include <type_traits>

class QPaintEvent;

// A control that wears the warning frame while it is enabled and still wants input, the mark by
// which an option editor asks to be filled in. A view gets the frame on its viewport, and can show
// a hint there while it has nothing to show; any other control gets it just inside its own edge.
// Subclasses say only when: wantsInput() and, for a view, emptyHint().
template <class Base>
class WarningFramed : public Base
{
public:
    using Base::Base;

protected:
    virtual bool wantsInput() const = 0;
    // Painted centred on a view's viewport, under the frame; an empty text paints nothing.
    virtual QString emptyHint() const { return QString(); }

    void paintEvent(QPaintEvent *event) override
    {
        Base::paintEvent(event);
        const bool framed = this->isEnabled() && wantsInput();
        if constexpr (std::is_base_of_v<QAbstractScrollArea, Base>) {
            const QString hint = emptyHint();
            if (!hint.isEmpty())
                paintCenteredMessage(this->viewport(), hint, false);
            if (framed)
                paintViewportWarningFrame(this->viewport());
        } else if (framed) {
            paintWarningFrame(this);
        }
    }
};
