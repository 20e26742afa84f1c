#pragma once

#include <QString>

class Ondrel;

// Reading and writing the universe of the main window as a pattern file.
// Each returns an empty string on success and otherwise the message to show
// the user; a refused file leaves the universe exactly as it was.
QString ReadPattern(Ondrel &main, const QString &path);
QString WritePattern(const Ondrel &main, const QString &path);
