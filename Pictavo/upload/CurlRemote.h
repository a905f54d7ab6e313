#pragma once
// A target folder on a server, over SFTP or WebDAV, through libcurl. One connection is kept for
// all the requests of an upload.

#include "upload/RemoteFolder.h"

std::unique_ptr<TRemoteFolder> OpenCurlRemote(const TUploadTarget &target, const TRemoteLogin &login);
