/*
 * Builds the About dialog in code, lays it out, then fills it from the Texts given at
 * construction; the default constructor passes default Texts. Form_Load runs as the constructor's
 * last step, after every label exists, and hides the link and contact labels when their texts are
 * empty. The version label reads AppVersion from the shared state at that moment.
 */
#include "common/shell/about.h"

#include "common/shell/form_parts.h"
#include "common/shell/shared_state.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbisk {

About::About(QWidget* parent) : About(Texts(), parent) {}

About::About(const Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts)
{
    setObjectName(texts.formName);
    setWindowTitle(QStringLiteral("About"));

    auto label = [this](const char* name) { return FormParts::named(new QLabel(this), name); };
    Picture1 = label("Picture1");
    Picture1->setMinimumSize(64, 64);
    Picture1->setAlignment(Qt::AlignCenter);
    Label1 = label("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label5 = label("Label5");
    Label2 = label("Label2");
    Label3 = label("Label3");
    Label3->setWordWrap(true);
    Label4 = label("Label4");
    Label4->setWordWrap(true);
    cmdOK = FormParts::button(this, "cmdOK", "OK");
    cmdOK->setDefault(true);

    auto* column = new QVBoxLayout;
    // Title, link, version and contact stack beside the picture, with the stretch keeping them at
    // the top; the legal notice goes below them.
    for (QLabel* l : {Label1, Label5, Label2, Label3}) column->addWidget(l);
    column->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Picture1, 0, Qt::AlignTop);
    top->addLayout(column, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label4);
    layout->addLayout(FormParts::buttonRow({cmdOK}));
    // Its own size, whole: a width cut to the screen left the wrapped
    // texts the height of a wider box.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);

    // OK closes the dialog with accept().
    connect(cmdOK, &QPushButton::clicked, this, &About::cmdOK_Click);

    Form_Load();
}

void About::Form_Load()
{
    // A null logo leaves Picture1 empty at its 64 by 64 minimum size.
    if (!texts_.logo.isNull()) Picture1->setPixmap(texts_.logo);
    Label1->setText(texts_.title);
    Label5->setText(texts_.link);
    Label5->setVisible(!texts_.link.isEmpty());
    Label3->setText(texts_.contact);
    // Hidden labels take no room in the layout, so orbdesk's box shows no contact row.
    Label3->setVisible(!texts_.contact.isEmpty());
    Label2->setText(QStringLiteral("Version ") + orbisk::shared().AppVersion);
    Label4->setText(QStringLiteral(
        "Warning: this computer program is protected by copyright law. Unauthorized "
        "reproduction or distribution of this program, or any portion of it, may result in "
        "severe civil and criminal penalties."));
}

void About::cmdOK_Click()
{
    accept();
}

} // namespace orbisk
