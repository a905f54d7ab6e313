/*
 * Builds the caption dialog and moves one photo's texts in and out of it. EditPhotoDescription
 * fills the fields from the photo and runs the dialog modally. Only on OK does it write the title
 * and description back to that photo, and the web address and window choice to that photo or to
 * every photo. The event filter on the description memo and showEvent adjust key handling and
 * focus. IsWebAddressEntered decides whether the address field holds anything beyond the prefix
 * shown for an empty address.
 */
#include "USetDesText.h"

#include "project/UDataDef.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Shown in the address field when a photo has no address, and treated by IsWebAddressEntered as no
// address at all.
const QString NoAddress = QStringLiteral("http://");

// Fields and memo are light grey on the dark form.
void StyleField(QWidget *field)
{
    // Only the palette's base and text roles change, so the rest of the widget's look still comes
    // from the form.
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, QColor(222, 222, 222));
    colours.setColor(QPalette::Text, Qt::black);
    field->setPalette(colours);
}

} // namespace

TFrmSetDecText::TFrmSetDecText(QWidget *owner)
    : TBaseFrm(owner, QStringLiteral("FrmSetDecText"), QStringLiteral("Add Caption"), QSize(400, 344))
{
    // Which photo the texts belong to.
    lblPhoto = new QLabel(this);
    lblPhoto->setObjectName(QStringLiteral("lblPhoto"));
    lblPhoto->setGeometry(16, 32, 368, 18);
    QFont bold = lblPhoto->font();
    bold.setBold(true);
    lblPhoto->setFont(bold);

    lblTitle = new QLabel(QStringLiteral("Title:"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(16, 56, 368, 16);
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setGeometry(16, 74, 368, 22);
    StyleField(edtTitle);

    lblCode = new QLabel(QStringLiteral("Description:"), this);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    lblCode->setGeometry(16, 104, 368, 16);
    MemText = new QPlainTextEdit(this);
    MemText->setObjectName(QStringLiteral("MemText"));
    MemText->setGeometry(16, 122, 368, 78);
    StyleField(MemText);
    // Tab moves on to the next field; Ctrl+Tab types a tab into the description.
    MemText->setTabChangesFocus(true);
    // The form filters the memo's keys so that Ctrl+Tab is caught before the memo turns it into a
    // focus move.
    MemText->installEventFilter(this);

    labspecify = new QGroupBox(QStringLiteral("Specify a URL to open when click on the caption"), this);
    labspecify->setObjectName(QStringLiteral("labspecify"));
    labspecify->setGeometry(16, 208, 368, 88);
    EdtUrl = new QLineEdit(labspecify);
    EdtUrl->setObjectName(QStringLiteral("EdtUrl"));
    EdtUrl->setGeometry(10, 22, 212, 22);
    StyleField(EdtUrl);
    ComboName = new QComboBox(labspecify);
    ComboName->setObjectName(QStringLiteral("ComboName"));
    // The item order matters: EditPhotoDescription maps index 1 to st_current and any other index
    // to st_new.
    ComboName->addItems({QStringLiteral("New Window"), QStringLiteral("Current Window")});
    ComboName->setCurrentIndex(0);
    ComboName->setGeometry(228, 22, 130, 22);
    StyleField(ComboName);
    ChkAll = new QCheckBox(QStringLiteral("Apply this URL to all photos"), labspecify);
    ChkAll->setObjectName(QStringLiteral("ChkAll"));
    ChkAll->setGeometry(10, 54, 348, 20);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(223, 308, 75, 25);
    // As the default button, OK is pressed by Enter in the line edits.
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnLater = new QPushButton(QStringLiteral("Cancel"), this);
    btnLater->setObjectName(QStringLiteral("btnLater"));
    btnLater->setGeometry(309, 308, 75, 25);
    connect(btnLater, &QPushButton::clicked, this, &QDialog::reject);
    StyleFormButton(BtnOk);
    StyleFormButton(btnLater);

    FormCreate();
}

bool TFrmSetDecText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemText && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl on its own counts, so Ctrl+Shift+Tab falls through to the base filter.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            MemText->insertPlainText(QStringLiteral("\t"));
            // Returning true consumes the key, so the memo does not also move the focus.
            return true;
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}

void TFrmSetDecText::showEvent(QShowEvent *event)
{
    TBaseFrm::showEvent(event);
    // A long address shows from its beginning.
    EdtUrl->setCursorPosition(0);
    // Focus goes to the title each time the dialog is shown.
    edtTitle->setFocus();
}

bool IsWebAddressEntered(const QString &text)
{
    return text != NoAddress && text.trimmed().size() > NoAddress.size();
}

void EditPhotoDescription(QWidget *owner, TProjItem &project, int position)
{
    TImageObjList &images = *project.Images();
    // A position outside the list shows nothing; this also covers an empty list.
    if (position < 0 || position >= images.Count())
        return;
    TFrmSetDecText dialog(owner);
    TImageObj &photo = *images.Items(position);
    // The position is zero-based and the label one-based: position 2 of 12 photos reads "Photo 3
    // of 12".
    dialog.lblPhoto->setText(QStringLiteral("Photo %1 of %2: %3")
                                 .arg(position + 1)
                                 .arg(images.Count())
                                 .arg(QFileInfo(photo.SrcFile()).fileName()));
    dialog.EdtUrl->setText(photo.URL().isEmpty() ? NoAddress : photo.URL());
    dialog.ComboName->setCurrentIndex(photo.URLType() == st_current ? 1 : 0);
    dialog.MemText->setPlainText(photo.Description());
    dialog.edtTitle->setText(photo.Caption());
    // Cancel or closing the window leaves every photo untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString address = dialog.EdtUrl->text();
    // When the field holds only the prefix or nothing, the stored addresses and window types stay
    // as they were. Clearing the field does not remove an address.
    if (IsWebAddressEntered(address)) {
        const TWindowType window = dialog.ComboName->currentIndex() == 1 ? st_current : st_new;
        for (int i = 0; i < images.Count(); ++i) {
            // Without "apply to all", only the edited photo passes. With it, every photo,
            // including this one, gets the same address and window type.
            if (i != position && !dialog.ChkAll->isChecked())
                continue;
            images.Items(i)->SetURL(address);
            images.Items(i)->SetURLType(window);
        }
    }
    // The title and description go only to the edited photo, whether or not an address was
    // entered.
    photo.SetDescription(dialog.MemText->toPlainText());
    photo.SetCaption(dialog.edtTitle->text());
}
