#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

namespace orbisk {

// The About box: product title, link type and the program's version.
// orbdesk and orbnet share it with their own texts (orbnet's NetworkAbout:
// no link label, a contact label).
class About : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title = QStringLiteral("Orbisk Data Acquisition and Display Software");
        QString link = QStringLiteral("for RS-232");   // empty: no link label
        QString contact;  // the maker's contact details (orbnet); empty: no label
        QPixmap logo;  // the main window's logo; none shows an empty picture
        QString formName = QStringLiteral("About");
    };

    explicit About(QWidget* parent = nullptr);
    About(const Texts& texts, QWidget* parent = nullptr);

    QLabel* Picture1;
    QLabel* Label1;  // the product title
    QLabel* Label5;  // the link type
    QLabel* Label2;  // "Version " and the program's version
    QLabel* Label3;  // contact details
    QLabel* Label4;  // legal notice
    QPushButton* cmdOK;

    void Form_Load();
    void cmdOK_Click();

private:
    Texts texts_;
};

} // namespace orbisk
