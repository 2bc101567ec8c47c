/*
 * Builds the screen shown for a catalog class that has no registration: a bold caption at 1.5
 * times the label font size, a line with the function code and class, and a close button at the
 * bottom right.
 */
#include "placeholder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace entry {

Placeholder::Placeholder(const QString& screenClass, const QString& caption, int code, QWidget* parent)
    : QWidget(parent) {
    setObjectName(screenClass);
    setWindowTitle(caption);
    // A dynamic property, readable through QObject::property, that marks this kind of screen.
    setProperty("placeholder", true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("LabelCaption"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    title->setFont(f);
    auto* label = new QLabel(QStringLiteral("此功能暂未开放（功能号 %1，%2）。").arg(code).arg(screenClass), this);
    label->setObjectName(QStringLiteral("LabelNotAvailable"));
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("BitBtnclose"));
    // ShowForm sets WA_DeleteOnClose on every screen, so closing this one also frees it.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    // The stretch pushes the button to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addWidget(title);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

}  // namespace entry
