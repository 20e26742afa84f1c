#include "Salva.h"

#include "DialogAccess.h"
#include "DriveList.h"
#include "FolderList.h"
#include "PatternDocument.h"
#include "Controls.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

Salva::Salva(MainWindowLink &main) : PatternDialog(main, QStringLiteral("Salva"), QSize(315, 169), 128)
{
    QGroupBox *frame = makeGroup(this, "Frame", QStringLiteral("Nome file"), {8, 80, 249, 41});

    text_ = new QLineEdit(frame);
    text_->setObjectName(QStringLiteral("Text"));
    text_->setGeometry(8, 16, 209, 19);

    auto *label = new QLabel(QStringLiteral(".lif"), frame);
    label->setObjectName(QStringLiteral("Label"));
    label->setGeometry(224, 18, 17, 17);

    setTabOrder(dir_, text_);
    setTabOrder(text_, drive_);
    setOpeningFocus(text_);
    addSaveDialogHelp(this);
}

void Salva::startOver()
{
    target_ = dir_->folder();
}

void Salva::folderChanged(const QString &folder)
{
    target_ = folder;
}

// The name is used exactly as typed: ".lif" is appended even when it ends in
// ".lif" already.
void Salva::okClicked()
{
    QString message;
    if (!text_->text().isEmpty()) {
        const QString path =
            QDir::toNativeSeparators(target_) + QDir::separator() + text_->text() + QStringLiteral(".lif");
        message = main_.document().save(path);
    }
    leaveWith(message);
}
