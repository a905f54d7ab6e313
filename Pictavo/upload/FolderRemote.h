#pragma once
// A target folder reached through the file system (file:///path, e.g. a mounted share).

#include "upload/RemoteFolder.h"

std::unique_ptr<TRemoteFolder> OpenFolderRemote(const QString &root);
