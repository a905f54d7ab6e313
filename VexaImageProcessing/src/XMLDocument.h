#pragma once
// The edit script: an XML file (root "ImageProcess") recording everything needed to rebuild an
// edit from its source: output settings, background, crop, turns, flips, texts and effects.

#include <string>

class CImageDocument;

class CXMLDocument {
public:
    explicit CXMLDocument(CImageDocument &document) : m_document(document) {}
    virtual ~CXMLDocument() = default;

    // Writes the document's script to path (UTF-8), replacing any file there only when the
    // whole script is written. False, with a log line, when it cannot be written.
    bool Write(const std::u16string &path) const;
    // Reads a script into the (reset) document: settings, background, crop, turns, texts and
    // filters. Missing parts are skipped. False when the file cannot be read or has no
    // "Document".
    bool Read(const std::u16string &path);

private:
    CImageDocument &m_document;
};
