#pragma once
// The editing context behind the EditHandle of the exports: its view (with the history) and its
// document. The document is destroyed before the view.

#include "ImageDocument.h"
#include "VexaView.h"

#include <memory>

struct EditHandle {
    CNotifier notifier;
    std::unique_ptr<CVexaView> view;
    std::unique_ptr<CImageDocument> document;
};
