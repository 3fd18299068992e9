/*
 * Builds the controls and ties each check box to an entry of the form. The form's flags hold the
 * choice: a box takes its first tick from them, and a click passes its control id to m_form, which
 * toggles the flag. OK asks the same form whether the dialog may close.
 */
#include "app/widgets/write_confirm_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "app/texts.h"
#include "platform/qt/qt_text.h"

CWriteConfirmDialog::CWriteConfirmDialog(QWidget* parent) : FramedDialog(parent, APP_WRITE_CAPTION, 178, 334) {
    const DialogUnits& u = Units();
    PlaceControl(WrappedLabel(this, APP_WRITE_INTRO), u, 0, 7, 5, 164, 38);
    PlaceControl(new QGroupBox(FromCp932(APP_WRITE_SPEED_DIAL_GROUP), this), u, 0, 7, 44, 164, 108);
    PlaceControl(new QGroupBox(FromCp932(APP_WRITE_EXTENSION_GROUP), this), u, 0, 7, 154, 164, 24);

    auto addBox = [&](int entry, const QString& label, int x, int y, int width) {
        auto* box = PlaceControl(new QCheckBox(label, this), u, ControlOfWriteBlock(entry), x, y, width, 10);
        box->setChecked(WriteConfirmForm::IsSelected(entry));
        int id = ControlOfWriteBlock(entry);
        // clicked follows a user's click but not setChecked, so the initial tick above toggles no
        // flag.
        connect(box, &QCheckBox::clicked, this, [this, id] { m_form.OnClick(id); });
    };
    constexpr int rows = WRITE_SPEED_DIAL_BLOCKS / 2;
    // Fills the left column first; with 20 blocks, entry 13 lands at x 94, y 55 + 3 * 9 = 82.
    for (int entry = 0; entry < WRITE_SPEED_DIAL_BLOCKS; ++entry) {
        addBox(entry, FromCp932(WriteBlockLabel(entry)), entry < rows ? 17 : 94, 55 + (entry % rows) * 9, 70);
    }
    addBox(WRITE_EXTENSION_ENTRY, FromCp932(APP_WRITE_EXTENSION_BOX), 17, 164, 140);

    PlaceControl(WrappedLabel(this, APP_WRITE_CAUTION), u, 0, 7, 182, 164, 86);
    PlaceControl(WrappedLabel(this, APP_WRITE_FINAL), u, 0, 7, 270, 164, 38);
    AddOkButton(33, 314, 50, 14);
    AddCancelButton(APP_CANCEL_BUTTON, 95, 314, 50, 14);
}
