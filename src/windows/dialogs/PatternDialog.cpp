/*
 * Builds the part common to the pattern dialogs and keeps the folder list, the drive list and the
 * derived dialog in step. A change in either list ends in folderChanged, while an opening resets
 * both lists and ends in startOver. Setting the folder list from code emits no signal, so each
 * path here updates the other side itself.
 */
#include "PatternDialog.h"

#include "DriveList.h"
#include "FolderList.h"
#include "Controls.h"
#include "StartFolder.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QShowEvent>

PatternDialog::PatternDialog(MainWindowLink &main, const QString &caption, QSize client, int buttonsTop)
    : SecondaryWindow(main, caption)
{
    setFixedSize(client);
    useSmallFont(this);

    dir_ = new FolderList(this);
    dir_->setObjectName(QStringLiteral("Dir"));
    dir_->setGeometry(8, 8, 297, 66);

    drive_ = new DriveList(this);
    drive_->setObjectName(QStringLiteral("Drive"));
    drive_->setGeometry(8, buttonsTop, 161, 21);

    exit_ = makeButton(this, "Exit", QStringLiteral("Exit"), {216, buttonsTop, 41, 33});
    // The right edge, 264 + 41 = 305, lines up with that of the folder list, 8 + 297.
    ok_ = makeButton(this, "OK", QStringLiteral("OK"), {264, buttonsTop, 41, 33});

    connect(dir_, &FolderList::folderOpened, this, &PatternDialog::openFolder);
    connect(drive_, &DriveList::driveChosen, this, &PatternDialog::chooseDrive);
    connect(exit_, &QPushButton::clicked, this, [this] { exitClicked(); });
    connect(ok_, &QPushButton::clicked, this, [this] { okClicked(); });
    setDefaultButton(ok_);
}

QString PatternDialog::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Only the program's own show starts over in the start folder: a window
// restored or re-activated by the window system keeps what the user browsed.
void PatternDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isOpening(event))
        return;
    const QString folder = startFolderFor(programFolder());
    dir_->setFolder(folder);
    // The drives are read again first, so that showDriveOf looks for the folder's drive in the
    // current list and adds it if it was left out.
    drive_->refresh();
    drive_->showDriveOf(folder);
    // Comes last because a derived dialog may read its folder from dir_, as Salva does.
    startOver();
}

void PatternDialog::openFolder(const QString &folder)
{
    drive_->showDriveOf(folder);
    folderChanged(folder);
}

void PatternDialog::chooseDrive(const QString &root)
{
    dir_->setFolder(root);
    // Asks dir_ for the folder rather than using root, so that the drive list and the derived
    // dialog get the cleaned absolute path.
    drive_->showDriveOf(dir_->folder());
    folderChanged(dir_->folder());
}

void PatternDialog::leaveWith(const QString &message, MainWindowLink::Leaving how)
{
    leave(how);
    // The program's state is already the one after the OK.
    if (!message.isEmpty())
        showWarning(main_.mainWindow(), message);
}
