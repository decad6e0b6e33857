#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

// A right-aligned row of an OK button (the default) and a Cancel button with
// the dialog's own captions; the platform's stock captions would differ from
// one desktop theme to the next.
QBoxLayout* okCancelRow(QDialog* dialog, const QString& okText, const QString& cancelText);

// A push button that ends the dialog with a result code.
QPushButton* resultButton(QDialog* dialog, const QString& text, int result);
