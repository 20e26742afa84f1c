#pragma once

#include <QString>

class UniverseLink;

// Reading and writing the universe as a pattern file. Each returns an empty
// string on success and otherwise the message to show the user; a refused
// file leaves the universe exactly as it was.
QString ReadPattern(UniverseLink &universe, const QString &path);
QString WritePattern(const UniverseLink &universe, const QString &path);
