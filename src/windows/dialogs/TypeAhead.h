#pragma once

#include <QAbstractItemView>
#include <QString>

// The toolkit's type-ahead goes on with the letters typed before when the
// next ones come within its interval, even in a list filled anew, so a quick
// typist's name would be searched for behind the last one. An empty search
// starts it over; it moves the current item, so a list calls this before it
// sets its own. It only takes effect on a list that has rows.
inline void startTypeAheadOver(QAbstractItemView &list)
{
    list.keyboardSearch(QString());
}
