// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/acid_library_dialog.h"

#include "desktop/handler_boundary.h"
#include "model/number_text.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Shows the acid library as a searchable list and hands the entry picked to a callback. Each
// change of the search text runs showMatches, which refills shown_ and the list in the same order,
// so that a row number is also an index into shown_; current() relies on that. Moving the current
// row runs showDetails, and Enter, a double click or the Choose button runs chooseCurrent. The
// event filter sees the keys of the search field and the list before those widgets do.
enum Column {
    NameColumn,
    FormulaColumn,
    PkaColumn,
    ChargeColumn,
    EquivalentsColumn,
    StrengthColumn,
    OtherNamesColumn,
    ColumnCount
};

QString number(double value) {
    return QString::fromStdString(shortestText(value));
}

// What the constants of `entry` are: thermodynamic, or measured at some ionic strength.
QString strengthText(const LibraryEntry& entry) {
    const double strength = entry.acid().ionicStrength;
    return strength > 0 ? QStringLiteral("constants at I = %1 mol/L (not thermodynamic)")
                              .arg(number(strength))
                        : QStringLiteral("thermodynamic constants (I = 0)");
}

QString pkaList(const LibraryAcid& acid) {
    QStringList texts;
    for (double pK : acid.pks) {
        texts << QString::fromStdString(shortestText(pK));
    }
    return texts.join(QStringLiteral(", "));
}

QString otherNamesText(const LibraryEntry& entry) {
    QStringList names;
    for (const std::string& name : entry.otherNames()) {
        names << QString::fromStdString(name);
    }
    return names.join(QStringLiteral(", "));
}

// QString::number writes a minus sign but no plus, so the plus is added here: 1 becomes "+1",
// while 0 and -1 stay "0" and "-1".
QString chargeText(int charge) {
    return charge > 0 ? QStringLiteral("+%1").arg(charge) : QString::number(charge);
}

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
bool isConfirmKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys the search field hands to the list, so the list can be walked without leaving it.
bool isListKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

} // namespace

// The order matters: the widgets are made first, then the signals connected, and only then
// showMatches fills the list, because it and showDetails write to the list and both labels. The
// widgets belong to the dialog through Qt's parent links.
AcidLibraryDialog::AcidLibraryDialog(QWidget* parent,
                                     std::function<void(const LibraryEntry&)> onChosen)
    : QDialog(parent), onChosen_(std::move(onChosen)) {
    setWindowTitle(QStringLiteral("Acid library"));
    setObjectName(QStringLiteral("acidLibrary"));

    auto* searchLabel = new QLabel(QStringLiteral("&Search name, formula or other name:"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(QStringLiteral("e.g. acetic acid, sodium carbonate, H3PO4"));
    // Makes the label's '&' shortcut move the focus to the search field.
    searchLabel->setBuddy(search_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("acids"));
    list_->setColumnCount(ColumnCount);
    // The labels stand in the order of the Column values; a new column needs its label here and
    // its text in showMatches.
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Formula"),
                            QStringLiteral("pKa values"), QStringLiteral("Charge"),
                            QStringLiteral("Base eq."), QStringLiteral("I (mol/L)"),
                            QStringLiteral("Also")});
    list_->headerItem()->setToolTip(
        EquivalentsColumn, QStringLiteral("Protons per formula unit given to strong base"));
    list_->headerItem()->setToolTip(
        StrengthColumn, QStringLiteral("Ionic strength at which the pKa values hold (0: "
                                       "thermodynamic)"));
    list_->headerItem()->setToolTip(
        OtherNamesColumn, QStringLiteral("Other names a search finds; for a charged acid, the salt "
                                         "it is weighed out as"));
    list_->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them; it holds as long as every row is
    // equally high.
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAccessibleName(QStringLiteral("Acids"));

    noMatch_ = new QLabel(this);
    noMatch_->setObjectName(QStringLiteral("noMatch"));
    details_ = new QLabel(this);
    details_->setObjectName(QStringLiteral("details"));
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // No default button: Enter chooses from the field and the list through the filter below.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* choose =
        buttons->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    for (QPushButton* button : {choose, close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchLabel);
    layout->addWidget(search_);
    // The stretch of 1 gives the list the extra height when the dialog grows.
    layout->addWidget(list_, 1);
    layout->addWidget(noMatch_);
    layout->addWidget(details_);
    layout->addWidget(buttons);

    connect(search_, &QLineEdit::textChanged, this,
            guarded([this](const QString& query) { showMatches(query); }));
    connect(list_, &QTreeWidget::itemDoubleClicked, this, guarded([this] { chooseCurrent(); }));
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { showDetails(); });
    connect(choose, &QPushButton::clicked, this, guarded([this] { chooseCurrent(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    search_->installEventFilter(this);
    list_->installEventFilter(this);

    // An empty query lists the whole library, so the dialog opens with every entry shown.
    showMatches(QString());
    // Every column as wide as its texts, but the other names: they take the room that is left
    // and are elided there, whole in the tooltip.
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    // Has to follow the call that sets the mode of all columns, which would otherwise overwrite
    // this one.
    list_->header()->setSectionResizeMode(OtherNamesColumn, QHeaderView::Stretch);
    // Smaller, the list shows less than a handful of rows and the source under it is cut.
    list_->setMinimumHeight(list_->header()->sizeHint().height() +
                            6 * (list_->fontMetrics().height() + 4));
    // The source under the list wraps to four lines at the narrowest: height for them too.
    setMinimumSize(480, 400);
    resize(720, 520);
    search_->setFocus();
}

// Nothing is returned when no row is current, as indexOfTopLevelItem then gives -1. Sorting the
// list in the view would break the match between rows and shown_.
std::optional<LibraryEntry> AcidLibraryDialog::current() const {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) {
        return std::nullopt;
    }
    return shown_[static_cast<std::size_t>(row)];
}

void AcidLibraryDialog::chooseCurrent() {
    const std::optional<LibraryEntry> entry = current();
    if (!entry) {
        return;
    }
    // Called before accept(), so if the callback throws, the dialog is not accepted and stays
    // open. The entry is a local copy and does not depend on shown_ while the callback runs.
    onChosen_(*entry);
    accept();
}

// Builds the text from up to three parts: how a substance is composed, the source and conditions
// of the acid's constants, and the substance's own source. A substance with 4 acid units and 2
// equivalents reads "name = 4 × acid with 2 equivalents of base."; with 1 unit the factor is left
// out.
void AcidLibraryDialog::showDetails() {
    const std::optional<LibraryEntry> entry = current();
    if (!entry) {
        details_->clear();
        return;
    }
    QString text;
    if (const LibrarySubstance* substance = entry->substance()) {
        text =
            QStringLiteral("%1 = %2%3 with %4 equivalents of base. ")
                .arg(QString::fromStdString(substance->name),
                     substance->acidUnits == 1 ? QString() : number(substance->acidUnits) + " × ",
                     QString::fromStdString(entry->acid().name),
                     number(substance->baseEquivalents));
    }
    // Both texts go into one arg() call, which fills the places in a single pass, so a '%'
    // followed by a digit in a source is not taken for a place to fill.
    text += QStringLiteral("Source: %1; %2.")
                .arg(QString::fromStdString(entry->acid().source), strengthText(*entry));
    if (entry->substance() != nullptr) {
        text += QStringLiteral(" %1.").arg(QString::fromStdString(entry->source()));
    }
    details_->setText(text);
}

bool AcidLibraryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != search_ && watched != list_)) {
        return QDialog::eventFilter(watched, event);
    }
    // The cast is valid only because other event types have returned above.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isConfirmKey(key->key())) {
        // guarded() wraps the call and the second pair of parentheses runs it at once. The key is
        // consumed even when there is nothing to choose, so it goes no further.
        guarded([this] { chooseCurrent(); })();
        return true;
    }
    if (watched == search_ && isListKey(key->key())) {
        // The list gets a key event of its own while the focus stays in the search field.
        // sendEvent delivers it before returning, so a local object is enough. It passes through
        // this filter again with the list as the target, where neither branch applies, and so
        // reaches the list.
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(list_, &forwarded);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AcidLibraryDialog::showMatches(const QString& query) {
    // Replaced before the list is touched, because clearing and refilling it can signal a change
    // of the current item, and showDetails then reads shown_.
    shown_ = searchLibrary(query.toStdString());
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(shown_.size()));
    for (const LibraryEntry& entry : shown_) {
        auto* item = new QTreeWidgetItem;
        item->setText(NameColumn, QString::fromStdString(entry.name()));
        item->setText(FormulaColumn, QString::fromStdString(entry.formula()));
        item->setText(PkaColumn, pkaList(entry.acid()));
        item->setText(ChargeColumn, chargeText(entry.acid().charge));
        item->setText(EquivalentsColumn, number(entry.baseEquivalents()));
        item->setText(StrengthColumn, number(entry.acid().ionicStrength));
        item->setText(OtherNamesColumn, otherNamesText(entry));
        item->setToolTip(NameColumn, QString::fromStdString(entry.source()));
        item->setToolTip(OtherNamesColumn, item->text(OtherNamesColumn));
        items.append(item);
    }
    list_->addTopLevelItems(items); // the list owns them from here
    // The search returns the best match first, so making it current lets Enter in the search field
    // choose it straight away.
    if (!items.isEmpty()) {
        list_->setCurrentItem(items.front());
    }
    // The label serves both cases: the message when nothing matches, otherwise the count, with a
    // singular form for 1.
    noMatch_->setText(items.isEmpty()
                          ? QStringLiteral("No entry matches \u201c%1\u201d.").arg(query)
                      : items.size() == 1 ? QStringLiteral("1 entry")
                                          : QStringLiteral("%1 entries").arg(items.size()));
    // Called directly because an empty result makes no item current, and the details then have to
    // be cleared without relying on a signal.
    showDetails();
}

} // namespace corvane
