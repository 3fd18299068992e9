// What every dialog of the application shares: sizes in dialog units, the
// control ids as object names, and the modal frame that carries out the
// logic's outcomes.
#pragma once

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "app/dialog_outcome.h"
#include "platform/message_box.h"
#include "platform/qt/qt_window.h"

// Dialog units of a font: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int units) const { return units * m_baseX / 4; }
    int Y(int units) const { return units * m_baseY / 8; }
    QRect Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }
    QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }

private:
    int m_baseX;
    int m_baseY;
};

// The object name of a control: its id in decimal.
QString ControlName(int id);

// The control of the dialog with the id, or nullptr.
template <typename Widget>
Widget* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<Widget*>(ControlName(id));
}

// A label of the text (Shift_JIS) that wraps its lines, aligned top left.
QLabel* WrappedLabel(QWidget* parent, const char* text);

// Gives the control its id (0: none) and puts it at the rectangle, in
// dialog units; returns it.
template <typename Widget>
Widget* PlaceControl(Widget* control, const DialogUnits& units, int id, int x, int y, int width, int height) {
    if (id != 0) control->setObjectName(ControlName(id));
    control->setGeometry(units.Rect(x, y, width, height));
    return control;
}

// A fixed-size dialog in the dialog font, with a caption (Shift_JIS) and a
// window in the registry that owns its message boxes. Modal dialogs close
// with IDOK or IDCANCEL as their result.
class FramedDialog : public QDialog {
public:
    FramedDialog(QWidget* parent, const std::string& caption, int width, int height);
    ~FramedDialog() override;

    // Runs the dialog modally; IDOK or IDCANCEL.
    int DoModal() { return exec(); }

    WindowHandle Handle() const { return m_binding->Handle(); }
    const DialogUnits& Units() const { return m_units; }

protected:
    // Closes with the outcome's result, or shows its message and moves the
    // focus.
    void Carry(const DialogOutcome& outcome);
    // The push buttons OK (1, default) and Cancel (2, with its label) at the
    // rectangles; OK runs OnOK, Cancel and Esc run OnCancel.
    void AddOkButton(int x, int y, int width, int height);
    void AddCancelButton(const char* label, int x, int y, int width, int height);

    // Hands every message posted to the dialog's window to `handle`, on the
    // user-interface thread.
    void HandlePostedMessages(std::function<void(const WindowMessage&)> handle);

    virtual DialogOutcome OnOK() { return DialogOutcome::Close(IDOK); }
    virtual DialogOutcome OnCancel() { return DialogOutcome::Close(IDCANCEL); }

    void reject() override;

private:
    DialogUnits m_units;
    std::unique_ptr<QtWindowBinding> m_binding;
};
