#include "DialogAccess.h"

#include "CommandHelp.h"

#include <QWidget>

namespace {

// Return and Escape are the dialog's own keys, not shortcuts: in the folder
// list Return opens the folder.
void addListNames(QWidget *dialog)
{
    // clang-format off
    addAccessibleText(dialog, {
        {"Dir",   "Folders", "The folder shown, the folders above it and the ones in it; Return or a "
                             "double click opens a folder."},
        {"Drive", "Drives",  "The drives; choosing one shows its top folder."},
    });
    // clang-format on
}

// clang-format off
const CommandHelp LoadCommands[] = {
    {"OK",   nullptr, "OK: replaces the universe with the cells of the selected file and closes the "
                      "dialog; a kept session from Last sessions brings back its mode and count too; "
                      "with no file selected it only closes. Shortcut: Return, or a double click on "
                      "the file."},
    {"Exit", nullptr, "Exit: closes the dialog without loading. Shortcut: Esc."},
};
const CommandHelp SaveCommands[] = {
    {"OK",   nullptr, "OK: writes the live cells to the named file, .lif added, in the program's own "
                      ".lif format, in the folder shown, and closes the dialog; with no name it only "
                      "closes. Shortcut: Return."},
    {"Exit", nullptr, "Exit: closes the dialog without saving. Shortcut: Esc."},
};
const KeyHelp LoadKeys[] = {
    {"Return", "OK: loads the selected file; in the folder list it opens the folder."},
    {"Esc",    "Exit: closes the dialog without loading."},
    {"Tab",    "Moves between the folder list, the drives, the files and the buttons."},
};
const KeyHelp SaveKeys[] = {
    {"Return", "OK: saves under the name typed; in the folder list it opens the folder."},
    {"Esc",    "Exit: closes the dialog without saving."},
    {"Tab",    "Moves between the name, the folder list, the drives and the buttons."},
};
// clang-format on

}  // namespace

void addLoadDialogHelp(QWidget *dialog)
{
    addListNames(dialog);
    // clang-format off
    addAccessibleText(dialog, {
        {"File", "Files", "The pattern files (.lif, .rle and .cells, and the same compressed with gzip, "
                          ".gz) of the folder shown; Return or a double click on one loads it."},
    });
    // clang-format on
}

void addSaveDialogHelp(QWidget *dialog)
{
    addListNames(dialog);
    // clang-format off
    addAccessibleText(dialog, {
        {"Text", nullptr, "Nome file (file name): the name to save under, without .lif, which is added; "
                          "Return saves."},
    });
    // clang-format on
}

WindowKeys loadDialogKeys()
{
    return {"Load", LoadCommands, LoadKeys};
}

WindowKeys saveDialogKeys()
{
    return {"Salva", SaveCommands, SaveKeys};
}
