/*
 * Builds push buttons that end a dialog: an OK/Cancel row wired to accept and reject, and single
 * buttons that end it with any result code.
 */
#include "shell/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QBoxLayout* okCancelRow(QDialog* dialog, const QString& okText, const QString& cancelText) {
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QPushButton* resultButton(QDialog* dialog, const QString& text, int result) {
    auto* button = new QPushButton(text, dialog);
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, result] { dialog->done(result); });
    return button;
}
