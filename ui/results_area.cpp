// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/results_area.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace corvane {

namespace {

// Moves the focus on Ctrl+Tab (backwards with Shift), which the editor itself ignores.
class LeaveOnCtrlTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)) {
            return false;
        }
        const bool backwards =
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        return moveFocus(static_cast<QWidget*>(watched), backwards);
    }

private:
    static bool accepts(const QWidget* w, const QWidget* window) {
        return w->window() == window && w->isVisible() && w->isEnabled() &&
               (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    }

    static bool moveFocus(QWidget* from, bool backwards) {
        QWidget* w = from;
        do {
            w = backwards ? w->previousInFocusChain() : w->nextInFocusChain();
        } while (w != from && !accepts(w, from->window()));
        if (w == from) {
            return false;
        }
        w->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
};

} // namespace

QPlainTextEdit* makeResultsArea(QWidget* parent) {
    auto* area = new QPlainTextEdit(parent);
    area->setLineWrapMode(QPlainTextEdit::NoWrap);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The surrounding panel draws the border.
    area->setFrameShape(QFrame::NoFrame);
    area->installEventFilter(new LeaveOnCtrlTab(area));

    const QFontMetrics metrics(area->font());
    const int margin = static_cast<int>(area->document()->documentMargin());
    const QSize text(resultsColumns * metrics.horizontalAdvance(QLatin1Char('0')) + 2 * margin,
                     resultsLines * metrics.lineSpacing() + 2 * margin);
    const QSize scrollBars(area->verticalScrollBar()->sizeHint().width(),
                           area->horizontalScrollBar()->sizeHint().height());
    area->setFixedSize(text + scrollBars + QSize(2, 2) * area->frameWidth());
    return area;
}

void appendWithoutScrolling(QPlainTextEdit& area, QStringView text) {
    // A cursor of our own, not the editor's: the editor scrolls only to follow its cursor.
    QTextCursor end(area.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text.toString());
}

QString areaText(const QPlainTextEdit& area) {
    // toPlainText() would also turn no-break spaces into plain ones; only the block and
    // line separators are the document's own.
    QString text = area.document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            c = u'\n';
        }
    }
    return text;
}

} // namespace corvane
