// SPDX-License-Identifier: GPL-3.0-or-later
#include "acid_library_dialog.h"

#include "handler_boundary.h"
#include "number_text.h"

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

enum Column { NameColumn, FormulaColumn, PkaColumn, ChargeColumn, ColumnCount };

QString pkaList(const LibraryAcid& acid) {
    QStringList texts;
    for (double pK : acid.pks) {
        texts << QString::fromStdString(shortestText(pK));
    }
    return texts.join(QStringLiteral(", "));
}

QString chargeText(int charge) {
    return charge > 0 ? QStringLiteral("+%1").arg(charge) : QString::number(charge);
}

bool isConfirmKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys the search field hands to the list, so the list can be walked without leaving it.
bool isListKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

} // namespace

AcidLibraryDialog::AcidLibraryDialog(QWidget* parent,
                                     std::function<void(const LibraryAcid&)> onChosen)
    : QDialog(parent), onChosen_(std::move(onChosen)) {
    setWindowTitle(QStringLiteral("Acid library"));
    setObjectName(QStringLiteral("acidLibrary"));

    auto* searchLabel = new QLabel(QStringLiteral("&Search name or formula:"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(QStringLiteral("e.g. citric, H3PO4"));
    searchLabel->setBuddy(search_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("acids"));
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Formula"),
                            QStringLiteral("pKa values"), QStringLiteral("Charge")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAccessibleName(QStringLiteral("Acids"));

    noMatch_ = new QLabel(this);
    noMatch_->setObjectName(QStringLiteral("noMatch"));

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
    layout->addWidget(list_, 1);
    layout->addWidget(noMatch_);
    layout->addWidget(buttons);

    connect(search_, &QLineEdit::textChanged, this,
            guarded([this](const QString& query) { showMatches(query); }));
    connect(list_, &QTreeWidget::itemDoubleClicked, this, guarded([this] { chooseCurrent(); }));
    connect(choose, &QPushButton::clicked, this, guarded([this] { chooseCurrent(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    search_->installEventFilter(this);
    list_->installEventFilter(this);

    showMatches(QString());
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    resize(560, 480);
    search_->setFocus();
}

const LibraryAcid* AcidLibraryDialog::current() const {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    return row < 0 || static_cast<std::size_t>(row) >= shown_.size()
               ? nullptr
               : shown_[static_cast<std::size_t>(row)];
}

void AcidLibraryDialog::chooseCurrent() {
    const LibraryAcid* acid = current();
    if (acid == nullptr) {
        return;
    }
    onChosen_(*acid);
    accept();
}

bool AcidLibraryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != search_ && watched != list_)) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isConfirmKey(key->key())) {
        guarded([this] { chooseCurrent(); })();
        return true;
    }
    if (watched == search_ && isListKey(key->key())) {
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(list_, &forwarded);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AcidLibraryDialog::showMatches(const QString& query) {
    shown_ = searchAcids(query.toStdString());
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(shown_.size()));
    for (const LibraryAcid* acid : shown_) {
        auto* item = new QTreeWidgetItem;
        item->setText(NameColumn, QString::fromStdString(acid->name));
        item->setText(FormulaColumn, QString::fromStdString(acid->formula));
        item->setText(PkaColumn, pkaList(*acid));
        item->setText(ChargeColumn, chargeText(acid->charge));
        item->setToolTip(NameColumn, QString::fromStdString(acid->source));
        items.append(item);
    }
    list_->addTopLevelItems(items); // the list owns them from here
    if (!items.isEmpty()) {
        list_->setCurrentItem(items.front());
    }
    noMatch_->setText(items.isEmpty() ? QStringLiteral("No acid matches \u201c%1\u201d.").arg(query)
                      : items.size() == 1 ? QStringLiteral("1 acid")
                                          : QStringLiteral("%1 acids").arg(items.size()));
}

} // namespace corvane
