/*
 * Stands in for FileDialogs in tests. A test queues answers with answer. Each openFile or saveFile
 * call logs its title, filter and suffix in m_requests and then takes the oldest queued answer
 * through next. A queued nullopt and an empty queue both come back as a cancel, so a test that
 * queues too few answers sees cancels rather than a dialog.
 */
#pragma once

#include "controls/FileDialogs.h"

#include <QStringList>
#include <deque>

// Answers the file dialogs with paths queued by the test; an empty queue is a cancel.
class ScriptedFileDialogs final : public FileDialogs
{
public:
    struct Request
    {
        QString title;
        QString filter;
        QString defaultSuffix;
    };

    void answer(const std::optional<QString>& path)
    {
        // A nullopt is kept as an entry marked cancel, so it takes its own turn in the queue
        // instead of being skipped.
        m_answers.push_back({!path.has_value(), path.value_or(QString())});
    }

    std::optional<QString> openFile(QWidget*, const QString& title, const QString& filter) override
    {
        // An open dialog has no default suffix, so the request records it empty.
        m_requests.push_back({title, filter, {}});
        return next();
    }
    std::optional<QString> saveFile(QWidget*, const QString& title, const QString& filter,
                                    const QString& defaultSuffix) override
    {
        m_requests.push_back({title, filter, defaultSuffix});
        return next();
    }

    const std::vector<Request>& requests() const { return m_requests; }

private:
    struct Answer
    {
        bool cancel = true;
        QString path;
    };

    std::optional<QString> next()
    {
        if (m_answers.empty())
            return std::nullopt;
        // Copied before pop_front, which destroys the front entry.
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        if (answer.cancel)
            return std::nullopt;
        return answer.path;
    }

    std::deque<Answer> m_answers;
    std::vector<Request> m_requests;
};
