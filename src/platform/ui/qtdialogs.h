// ui::Dialogs shown with Qt message boxes and input dialogs, for the real program.
#pragma once

#include "dialogs.h"

namespace ui {

class QtDialogs : public Dialogs {
public:
    Button message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& value = {}) override;
};

}  // namespace ui
