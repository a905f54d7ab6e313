#pragma once
// WebDAV passwords in the desktop's secret store (the Secret Service: GNOME Keyring, KWallet),
// filed under the server and the user name. Where no secret store runs, nothing is kept and the
// password is asked for each time. Passwords never go to the project, the settings or a log.

#include "upload/UploadTarget.h"

#include <optional>

// True when a secret store may be reached (a desktop session runs), so a password can be kept.
bool UploadSecretStoreRuns();

// The password kept for the target's server and user; nothing when none is kept or no store runs.
std::optional<QString> StoredUploadPassword(const TUploadTarget &target);

// Keeps `password` for the target's server and user; false when no secret store takes it.
bool StoreUploadPassword(const TUploadTarget &target, const QString &password);

// Forgets a kept password (after the server refused it).
void ForgetUploadPassword(const TUploadTarget &target);
