#pragma once

// Makes every DriveList show itself to assistive technology as a combo box
// named by its accessible name ("Drives"), its value the drive shown. Qt's own
// combo box on Linux gives the shown text as the name, which says nothing of
// what the list is. The first call does it, the others nothing.
void installDriveListAccessibility();
