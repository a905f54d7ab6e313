#pragma once
// The photo editor's window on a folder of its own, with scripted answers to its questions, a
// hand-off file made by code, and an endpoint that listens like the gallery maker's window.

#include "EditorMessages.h"
#include "PhotoEditorWindow.h"
#include "SingleInstance.h"
#include "TestFiles.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

class TScriptedMessages final : public TEditorMessages {
public:
    void Error(QWidget *, const QString &text) override { errors << text; }
    void Warning(QWidget *, const QString &text) override { warnings << text; }
    Answer AskToSave(QWidget *, const QString &name) override
    {
        asked << name;
        if (answers.empty())
            return Answer::Cancel;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList ChooseFiles(QWidget *, const QString &) override { return chosen; }

    QStringList errors, warnings, asked, chosen;
    std::deque<Answer> answers;
};

// A hand-off entry: a picture to edit (with the copy it is saved to) or an earlier edit's script.
struct HandOffEntry {
    int id;
    QString type;
    QString first;  // SrcFile or SrcXmlFile
    QString second; // DesFile
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
    void TearDown() override
    {
        if (window)
            window->Context().Close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString Dir() const { return m_root.path() + u'/'; }

    QString MakePicture(const QString &name, int width, int height, QColor color)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        // A mark in the top-left corner shows which way the picture was turned.
        for (int y = 0; y < height / 4; ++y)
            for (int x = 0; x < width / 4; ++x)
                image.setPixelColor(x, y, Qt::black);
        const QString path = Dir() + name;
        image.save(path);
        return path;
    }

    QString WriteHandOff(int def, const QList<HandOffEntry> &entries)
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><imagelist def=\"" + QByteArray::number(def) + "\">";
        for (const HandOffEntry &entry : entries) {
            xml += "<Photo notifyParam=\"" + QByteArray::number(entry.id) + "\" type=\"" + entry.type.toUtf8() + "\">";
            if (entry.type == QStringLiteral("xml"))
                xml += "<SrcXmlFile>" + entry.first.toUtf8() + "</SrcXmlFile>";
            else
                xml += "<SrcFile>" + entry.first.toUtf8() + "</SrcFile><DesFile>" + entry.second.toUtf8() + "</DesFile>";
            xml += "</Photo>";
        }
        const QString path = Dir() + QStringLiteral("TempImg/TempEdit.xml");
        WriteTestFile(path, xml + "</imagelist>");
        return path;
    }

    TPhotoEditorWindow &OpenEditor(const TEditorOptions &options)
    {
        window = std::make_unique<TPhotoEditorWindow>();
        window->SetMessages(&messages);
        window->resize(1000, 700);
        window->show();
        window->Start(options);
        return *window;
    }

    // Listens like the gallery maker's window, recording the messages that arrive.
    QString Listen()
    {
        const QString name = QStringLiteral("lumivue-editor-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_endpoints);
        endpoint = std::make_unique<TInstanceChannel>(name);
        EXPECT_TRUE(endpoint->Claim());
        QObject::connect(endpoint.get(), &TInstanceChannel::messageReceived,
                         [this](const InstanceMessage &message) { received.push_back(message); });
        return name;
    }

    // Runs the event loop until `count` messages arrived (10 s at most).
    void WaitForMessages(size_t count)
    {
        QDeadlineTimer deadline(10000);
        while (received.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    TScriptedMessages messages;
    std::unique_ptr<TPhotoEditorWindow> window;
    std::unique_ptr<TInstanceChannel> endpoint;
    std::vector<InstanceMessage> received;

private:
    QTemporaryDir m_root;
    int m_endpoints = 0;
};
