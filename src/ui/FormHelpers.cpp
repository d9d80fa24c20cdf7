// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FormHelpers.h"

#include "base/ErrorText.h"
#include "shell/LinkLabel.h"
#include "shell/TaskMessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace veldrin {

namespace {

// The image with a soft highlight behind it: the button's look while hot or pressed.
QPixmap HotImage(const QPixmap& normal) {
    // The new pixmap copies the size and device pixel ratio of the normal one, so on a screen with
    // ratio 2 a 16-point image stays 32 device pixels. It is filled transparent first so only the
    // rounded highlight and the image show.
    QPixmap hot(normal.size());
    hot.setDevicePixelRatio(normal.devicePixelRatio());
    hot.fill(Qt::transparent);
    QPainter painter(&hot);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // An alpha of 80 out of 255 keeps the highlight faint. The image is drawn after it, on top, so
    // it stays readable.
    highlight.setAlpha(80);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    // The rectangle is given in device-independent units, the same units the painter uses, so it
    // covers the whole image at any pixel ratio.
    painter.drawRoundedRect(QRectF(QPointF(0, 0), normal.deviceIndependentSize()), 3, 3);
    painter.drawPixmap(0, 0, normal);
    return hot;
}

// Swaps the action's image while the pointer is on one of its buttons.
class THotImageFilter : public QObject {
public:
    // The action is the filter's parent, so the filter is deleted together with the action.
    THotImageFilter(QAction* action, QIcon normal, QIcon hot)
        : QObject(action), FAction(action), FNormal(std::move(normal)), FHot(std::move(hot)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter)
            FAction->setIcon(FHot);
        else if (event->type() == QEvent::Leave)
            FAction->setIcon(FNormal);
        // Enter and Leave are only watched, never consumed, so the button still gets them for its
        // own drawing.
        return QObject::eventFilter(watched, event);
    }

private:
    QAction* FAction;
    QIcon FNormal, FHot;
};

// Both parts are escaped, so a text such as "A&B" reaches the label as "A&amp;B" and cannot break
// the anchor markup.
QString LinkHtml(const QString& text, const QString& target) {
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}
} // namespace

QLabel* NewLinkLabel(const QString& text, const QString& target, QWidget* parent) {
    auto* label = new TLinkLabel(LinkHtml(text, target), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label does not open the target by itself; the receiver of linkActivated decides what a
    // click does.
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
    // QAction::changed fires for any property, so only the enabled state and the caption are
    // copied, and each only when it differs.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        SetEnabledIfChanged(button, action->isEnabled());
        if (button->text() != action->text()) button->setText(action->text());
    });
}

QAction* AddBrowseButton(QLineEdit* edit, const QIcon& image, const QString& hint) {
    constexpr int kSize = 16;
    const QPixmap normalImage = image.pixmap(kSize, kSize);
    const QPixmap hotImage = HotImage(normalImage);
    QIcon normal, hot;
    normal.addPixmap(normalImage, QIcon::Normal);
    normal.addPixmap(hotImage, QIcon::Active);   // the edit's button draws its pressed state in this mode
    // The hot icon uses the highlighted image in both modes, so the image stays highlighted while
    // the pointer is on the button, pressed or not.
    hot.addPixmap(hotImage, QIcon::Normal);
    hot.addPixmap(hotImage, QIcon::Active);
    QAction* action = edit->addAction(normal, QLineEdit::TrailingPosition);
    action->setToolTip(hint);
    auto* filter = new THotImageFilter(action, normal, hot);
    // The action was added to the edit, so the edit is among its associated objects too. Only the
    // button gets the filter, so moving over the text field leaves the image alone.
    for (QObject* button : action->associatedObjects())
        if (button != edit) button->installEventFilter(filter);
    return action;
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
    // The action's own state is compared here; it has no parent state to tell apart.
    if (action->isEnabled() != enabled) action->setEnabled(enabled);
}

void SetTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// The exception is first turned into the text the user sees, then shown like any other error text.
void ReportError(const std::exception& error) { ReportError(UserErrorText(error)); }

void ReportError(const std::string& text) {
    StandardMessageBox(text, TMsgDlgType::mtError, mbOK, mbOK);
}

int StyleSpacing(const QWidget* widget) {
    const QStyle* style = widget->style();
    // Styles that space each pair of controls differently answer -1 here; the spacing between two
    // push buttons side by side is then asked instead.
    int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget);
    if (spacing < 0)
        spacing = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal, nullptr, widget);
    return spacing >= 0 ? spacing : 6;   // a style without an opinion: Qt's usual default
}

} // namespace veldrin
