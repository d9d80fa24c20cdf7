// SPDX-License-Identifier: GPL-3.0-or-later
// The "Info" page: its texts, the drawn logo and the links to the maker and the help.
#include "base/Constants.h"
#include "shell/ApiTools.h"
#include "shell/Resources.h"
#include "ui/FormHelpers.h"
#include "ui/InfoPage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace veldrin {

namespace {

// The maker's notice (two lines) and the imprint: neutral texts of the project, no person or address.
const char* const kMakerNotice1 = "Veldrin wird vom Veldrin-Projekt entwickelt.";
// kImprint is rich text with anchors. PrepareInfoPage places it in LinkLabelLegalInfo, and the
// hrefs come back through linkActivated.
const char* const kMakerNotice2 = "Das Programm ist frei erhältlich; Hinweise und Neuigkeiten auf der Projektseite.";
const char* const kImprint =
    "Veldrin-Projekt<br>Projektseite: <a href=\"https://www.veldrin.example/\">www.veldrin.example</a><br>"
    "Programmseite: <a href=\"https://www.veldrin.example/sitemap/\">www.veldrin.example/sitemap/</a>";

// The empty QStrings become blank lines after the join with '\n'. The last two entries are one
// sentence broken across two lines.
QStringList DescriptionLines() {
    return {QString::fromUtf8(kMakerNotice1),
            QString::fromUtf8(kMakerNotice2),
            QString(),
            QStringLiteral("Prüfen Sie die erzeugten Dateien bevor Sie diese veröffentlichen!"),
            QStringLiteral("Für eine Beschreibung klicken Sie bitte unten auf den Link \"Hilfeseite öffnen\"."),
            QString(),
            QStringLiteral("Das Programm dient der automatisierten Generierung von Sitemap-Dateien im XML- und "
                           "HTML-Format."),
            QStringLiteral("Eine HTML-Sitemap enthält das Inhaltsverzeichnis Ihrer Internetpräsenz für die Besucher."),
            QStringLiteral("XML-Sitemaps sind maschinenlesbar und ermöglichen den Suchmaschinen (Google, Bing u. a.) "
                           "eine schnelle "),
            QStringLiteral("und vollständige Indexierung Ihrer Webseite.")};
}

// The maker's logo, 230 x 49 pixels, drawn rather than shipped as a picture file.
QPixmap MakerLogo() {
    // The transparent fill lets the background show outside the rounded corners. The rectangle
    // sits half a pixel in, 229 × 48 wide, so antialiasing draws the edges inside the 230 × 49
    // pixmap. The name is centered on the full area.
    QPixmap logo(230, 49);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 51, 102));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 229, 48), 8, 8);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 230, 49), Qt::AlignCenter, QStringLiteral("Veldrin-Projekt"));
    return logo;
}

} // namespace

// Builds the page's widgets, arranges them in nested box and grid layouts, and sends every web
// link to OpenDocument. The version text, update link and imprint are filled in later by
// ShowApplInfo and PrepareInfoPage.
TInfoPage::TInfoPage() {
    QWidget* page = this;
    ImageApplIcon = new QLabel(page);
    ImageApplIcon->setFixedSize(32, 32);
    ImageApplIcon->setAlignment(Qt::AlignCenter);
    // "%s" is only a placeholder until ShowApplInfo replaces the whole text.
    LabelApplInfo = new QLabel(QStringLiteral("Veldrin %s"), page);
    LinkLabelMaker = NewLinkLabel(QStringLiteral("Ein Programm des Veldrin-Projekts"), Q(MakerHomePage), page);
    LabelLicense = new QLabel(QStringLiteral("Freie Software unter der GNU General Public License, Version 3 oder "
                                             "später (GPL-3.0-or-later)"),
                              page);
    LabelLicense->setWordWrap(true);
    // Its "start" target is no web address, so this label is left out of the link loop below.
    LinkLabelStart = NewLinkLabel(QStringLiteral("Zurück zur Startseite"), QStringLiteral("start"), page);
    MemoDescription = new QPlainTextEdit(page);
    MemoDescription->setReadOnly(true);
    MemoDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDescription->setPlainText(DescriptionLines().join(QLatin1Char('\n')));
    LinkLabelDocu = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"),
                                 Q(std::string(ProductHomePage) + "dokumentation.html"), page);
    // The target stays empty until PrepareInfoPage sets it.
    LinkLabelUpdate = NewLinkLabel(QStringLiteral("Update suchen"), QString(), page);
    ImageMakerLogo = new QLabel(page);
    ImageMakerLogo->setPixmap(MakerLogo());
    // The tooltip holds the target address; OpenWebsiteFromHintClick reads it back when the logo
    // is clicked.
    ImageMakerLogo->setToolTip(Q(MakerHomePage));
    ImageMakerLogo->setCursor(Qt::PointingHandCursor);
    ImageMakerLogo->setAttribute(Qt::WA_TranslucentBackground);
    // A pixmap label emits no click, so mouse releases on it reach eventFilter.
    ImageMakerLogo->installEventFilter(this);
    LabelLegalInfoHeader = new QLabel(QStringLiteral("Impressum"), page);
    QFont heading = LabelLegalInfoHeader->font();
    heading.setPixelSize(15);
    LabelLegalInfoHeader->setFont(heading);
    LabelLegalInfoHeader->setStyleSheet(QStringLiteral("color: #00008b;"));
    // The label stays empty until PrepareInfoPage puts in kImprint.
    LinkLabelLegalInfo = NewLinkLabel(QString(), QString(), page);

    auto* top = new QHBoxLayout;
    top->addWidget(ImageApplIcon);
    auto* title = new QVBoxLayout;
    title->addWidget(LabelApplInfo);
    title->addWidget(LinkLabelMaker);
    title->addWidget(LabelLicense);
    top->addLayout(title, 1);
    top->addWidget(LinkLabelStart, 0, Qt::AlignTop | Qt::AlignRight);
    auto* links = new QHBoxLayout;
    links->addWidget(LinkLabelDocu);
    links->addSpacing(24);
    links->addWidget(LinkLabelUpdate);
    links->addStretch();
    auto* legal = new QGridLayout;
    legal->addWidget(LabelLegalInfoHeader, 0, 0);
    legal->addWidget(LinkLabelLegalInfo, 1, 0, Qt::AlignTop);
    // The logo spans both legal rows in column 1; column 0 takes the extra width.
    legal->addWidget(ImageMakerLogo, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
    legal->setColumnStretch(0, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addLayout(top);
    // Stretch 1 gives the description all spare height.
    layout->addWidget(MemoDescription, 1);
    layout->addLayout(links);
    layout->addLayout(legal);

    // The string passed to the handler is the href of the clicked link.
    for (QLabel* link : {LinkLabelMaker, LinkLabelDocu, LinkLabelUpdate, LinkLabelLegalInfo})
        connect(link, &QLabel::linkActivated, this, [](const QString& l) { OpenDocument(S(l), true); });
}

// Only a left-button release on the logo opens the site. It returns true so the event goes no
// further; everything else goes to the base class.
bool TInfoPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageMakerLogo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenWebsiteFromHintClick(ImageMakerLogo);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TInfoPage::PrepareInfoPage(const std::string& applVersion, const std::string& winVersion) {
    // The versions hold only digits and dots: inserted as they are.
    QString target = Q(std::string(ProductHomePage) + "update.php?Version=%1&OS=%2");
    // arg fills %1 and %2 in order. Versions "A" and "B" give ProductHomePage +
    // "update.php?Version=A&OS=B".
    SetLink(LinkLabelUpdate, QStringLiteral("Update suchen"), target.arg(Q(applVersion), Q(winVersion)));
    LinkLabelLegalInfo->setText(QString::fromUtf8(kImprint));
}

// The version text is set before anything that can throw, so a failure while loading the icon
// still leaves the version shown.
void TInfoPage::ShowApplInfo(const std::string& applVersion) {
    try {
        LabelApplInfo->setText(QStringLiteral("Veldrin %1").arg(Q(applVersion)));
        // The program's own icon, whether or not the start-up has set the application's icon yet.
        EnsureResources();
        const QIcon icon(ProgramIconPath());
        // Only a non-null icon replaces the empty 32 × 32 label.
        if (!icon.isNull()) ImageApplIcon->setPixmap(icon.pixmap(32, 32));
    } catch (...) {
        // The design text and no icon stay; nothing to tell the user.
    }
}

// Opens whatever address the sender's tooltip holds.
void TInfoPage::OpenWebsiteFromHintClick(QWidget* sender) { OpenDocument(S(sender->toolTip()), true); }

} // namespace veldrin
