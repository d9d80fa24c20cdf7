#include "ui/FormHelpers.h"

#include "ui/TaskMessageDlg.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace veldrin {

namespace {
QString LinkHtml(const QString& text, const QString& target) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}
} // namespace

QLabel* NewLinkLabel(const QString& text, const QString& target, QWidget* parent) {
    auto* label = new QLabel(LinkHtml(text, target), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void SetLink(QLabel* label, const QString& text, const QString& target) {
    SetTextIfChanged(label, LinkHtml(text, target));
}

void BindButtonToAction(QPushButton* button, QAction* action) {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
    QObject::connect(action, &QAction::changed, button, [button, action] {
        SetEnabledIfChanged(button, action->isEnabled());
        if (button->text() != action->text()) button->setText(action->text());
    });
}

void SetEnabledIfChanged(QWidget* widget, bool enabled) {
    // The widget's own flag, not the inherited state: a page may be disabled around it.
    if (widget->testAttribute(Qt::WA_ForceDisabled) == !enabled) return;
    widget->setEnabled(enabled);
}

void SetVisibleIfChanged(QWidget* widget, bool visible) {
    // A widget never shown or hidden explicitly follows its parent; it must be set once.
    if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden() == !visible) return;
    widget->setVisible(visible);
}

void SetEnabledIfChanged(QAction* action, bool enabled) {
    if (action->isEnabled() != enabled) action->setEnabled(enabled);
}

void SetTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void ReportError(const std::exception& error) { ReportError(std::string(error.what())); }

void ReportError(const std::string& text) {
    StandardMessageBox(text, TMsgDlgType::mtError, mbOK, mbOK);
}

} // namespace veldrin
