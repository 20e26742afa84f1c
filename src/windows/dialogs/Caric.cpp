#include "Caric.h"

#include "DialogAccess.h"
#include "DriveList.h"
#include "FileList.h"
#include "FolderList.h"
#include "LoadProgress.h"
#include "PatternDocument.h"
#include "SessionStore.h"
#include "StartFolder.h"

#include <QDir>

Caric::Caric(MainWindowLink &main)
    : PatternDialog(main, QStringLiteral("Load"), QSize(315, 214), 176), keptSessions_(sessions::stateFolder())
{
    file_ = new FileList(this);
    file_->setObjectName(QStringLiteral("File"));
    file_->setGeometry(8, 80, 297, 84);
    // Tab order follows the layout: folders, files, drive, buttons.
    setTabOrder(dir_, file_);
    setTabOrder(file_, drive_);
    // Return on a file reaches the dialog, whose Return is OK; a double click is the same.
    connect(file_, &QListWidget::itemDoubleClicked, this, &Caric::pressDefaultButton);
    setOpeningFocus(dir_);
    addLoadDialogHelp(this);
    const QString classic = classicPatternFolder(programFolder());
    if (!classic.isEmpty())
        dir_->addShortcut(QStringLiteral("Classic patterns"), classic);
    // The sessions the program keeps by itself, there once one has been kept.
    dir_->addShortcut(QStringLiteral("Last sessions"), keptSessions_);
    file_->listNewestFirst(keptSessions_);
}

void Caric::startOver()
{
    file_->setFolder(dir_->folder());
}

void Caric::folderChanged(const QString &folder)
{
    file_->setFolder(folder);
}

void Caric::okClicked()
{
    const QString name = file_->selectedName();
    if (name.isEmpty()) {
        leave();
        return;
    }
    const QString path = QDir::toNativeSeparators(file_->folder()) + QDir::separator() + name;
    // A kept session comes back as --restore brings it, with its mode and count.
    if (sessions::isKeptSession(path, keptSessions_)) {
        const QString why = main_.document().restore(path);
        leaveWith(why.isEmpty() ? QString() : QStringLiteral("Cannot restore the session \"%1\": %2.").arg(name, why),
                  MainWindowLink::Leaving::PatternLoaded);
        return;
    }
    // A cancelled read changed nothing: the dialog stays, on the same folder.
    loadPatternFile(this, QStringLiteral("Loading %1").arg(name), main_.document(), path,
                    [this](const QString &message) { leaveWith(message, MainWindowLink::Leaving::PatternLoaded); });
}
