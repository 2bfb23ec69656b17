#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Help pages are HTML in the folder "help" (the program folder's, else the
// shipped one), one page per topic; the topic "VLM6" is the contents page.
namespace Help {
// The contents page "help/index.html".
QString HelpFile();
// The page of a topic: "help/<topic in lower case>.html" when it exists,
// else the contents page.
QString TopicFile(const QString& topic);
// Opens the topic's page in the browser; false (after a message) when there
// is no help.
bool ShowTopic(const QString& topic);
} // namespace Help

// Opens addresses (web pages, mail, local files) with the desktop's programs.
// Tests replace the opener so that nothing is started.
namespace UrlOpener {
bool Open(const QUrl& url);
void SetOpener(std::function<bool(const QUrl&)> opener); // empty: the desktop's
} // namespace UrlOpener
