#pragma once

#include <unistd.h>

// While alive, file access is checked as an ordinary user: tests run as root,
// and root may read and write where the user may not.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        dropped_ = setegid(Nobody) == 0 && seteuid(Nobody) == 0;
        failed_ = !dropped_;
    }
    ~AsOrdinaryUser()
    {
        if (geteuid() != 0 && dropped_) {
            [[maybe_unused]] const int u = seteuid(0);
            [[maybe_unused]] const int g = setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;
    bool failed() const { return failed_; }

    enum { Nobody = 65534 };

private:
    bool dropped_ = false;
    bool failed_ = false;
};
