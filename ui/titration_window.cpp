// SPDX-License-Identifier: GPL-3.0-or-later
#include "titration_window.h"

#include "buffer_capacity_chart.h"
#include "busy_cursor.h"
#include "chart_tools.h"
#include "checked_save.h"
#include "dialogs.h"
#include "distribution_curves.h"
#include "handler_boundary.h"
#include "number_text.h"
#include "ph_curve_chart.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Shows one titration calculation at a time in a window that gathers its inputs, results and
// charts. Pressing Calculate or Return in an input clears the field notes, reads both the main
// form and this window through an adapter, computes, fills the labels, tables and charts, and only
// then stores the results. The stored results are what saving and copying turn into CSV, so both
// fail until a calculation has succeeded. The widgets are built once in the constructor, and the
// other methods dereference them without a null check, so building must come first. A failed
// calculation is reported on screen and then rethrown.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Figures as a reader wants them, whatever the process locale: QString::number never uses it.
QString fixed(double value, int decimals) {
    // Keeps trailing zeros, so a column of pH values lines up: 7 with two decimals gives "7.00".
    return QString::number(value, 'f', decimals);
}
QString significant(double value) {
    // Four significant digits suit values spanning many powers of ten. Format 'g' drops trailing
    // zeros and turns to an exponent for small values: 0.1 stays "0.1", while 0.00001 becomes
    // "1e-05".
    return QString::number(value, 'g', 4);
}
// Only positive charges need a sign added, since QString::number already writes the minus: 1 gives
// "+1", 0 gives "0" and -2 gives "-2".
QString chargeText(int charge) {
    return charge > 0 ? QStringLiteral("+%1").arg(charge) : QString::number(charge);
}

// Starts with no rows; whoever fills the table sets the row count first. The parent owns the
// table.
QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Headers and figures stay whole; the last column takes the room left.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The row must already exist, so setRowCount comes before the first call. Setting an item deletes
// the one previously in that cell, which lets a later calculation write over the rows of an
// earlier one.
void setRow(QTableWidget& table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        table.setItem(row, column, new QTableWidgetItem(cells[column])); // the table owns it
    }
}

// Turns an input into its slot in fields_ and notes_. The enumerator's value must therefore stay
// below titrationInputCount, as neither array access is range-checked.
constexpr std::size_t indexOf(TitrationInput input) {
    return static_cast<std::size_t>(input);
}

} // namespace

// What readTitrationRequest sees of the window.
class TitrationWindow::Inputs final : public TitrationForm {
public:
    // Stores only the reference, because the window is still under construction at this point and
    // its widgets do not exist yet. The window owns this object, so the reference stays valid for
    // as long as it is used.
    explicit Inputs(const TitrationWindow& window) : window_(window) {}
    std::string text(TitrationInput input) const override {
        // Text is handed over as typed, in UTF-8; parsing and rejecting it is left to
        // readTitrationRequest.
        return window_.field(input).text().toStdString();
    }
    Titrant titrant() const override {
        // Index 1 is the second entry given to the drop-down in buildInputs, the strong acid.
        // Reordering those entries means changing this test too.
        return window_.titrant_->currentIndex() == 1 ? Titrant::StrongAcid : Titrant::StrongBase;
    }
    ActivityModel activity() const override {
        // Tied in the same way to the entry order in buildInputs, where "Davies" comes second.
        return window_.activity_->currentIndex() == 1 ? ActivityModel::Davies
                                                      : ActivityModel::Ideal;
    }

private:
    const TitrationWindow& window_;
};

TitrationWindow::TitrationWindow(const Form& mainForm)
    : mainForm_(mainForm), inputs_(std::make_unique<Inputs>(*this)) {
    setWindowTitle(QStringLiteral("Corvane: Solution and titration"));
    setObjectName(QStringLiteral("titration"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(buildInputs());
    // The stretch of 1 gives spare height to the results, while the input box keeps the height it
    // needs.
    leftLayout->addWidget(buildResults(), 1);

    auto* charts = new QSplitter(Qt::Vertical, this);
    phChart_ = new PhCurveChart(charts);
    bufferChart_ = new BufferCapacityChart(charts);
    charts->addWidget(phChart_);
    charts->addWidget(bufferChart_);
    // With factors 3 and 2 the pH curve gets about three fifths of any height gained by enlarging
    // the window, and the buffer chart two fifths.
    charts->setStretchFactor(0, 3);
    charts->setStretchFactor(1, 2);
    // Both charts' tools would claim the same keys window-wide; Qt runs neither then.
    for (ChartTools* tools : {&phChart_->tools(), &bufferChart_->tools()}) {
        // An empty key sequence removes the shortcut only; the action itself still works when
        // triggered another way.
        tools->resetAction().setShortcut({});
        tools->saveAction().setShortcut({});
    }

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(charts);
    // Only the chart side stretches, so widening the window enlarges the charts and leaves the
    // input column as it is.
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setText(QStringLiteral("Enter the pKa values in the main window, then Calculate."));
    statusBar()->addWidget(status_, 1);
    resize(1280, 860);
}

// Defined here because the header only declares Inputs, and unique_ptr needs the complete type to
// delete it.
TitrationWindow::~TitrationWindow() = default;

QWidget* TitrationWindow::buildInputs() {
    auto* box = new QGroupBox(QStringLiteral("Sample and titrant"), this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    // Adds a captioned drop-down at the current row and advances the shared row counter, so that
    // choices and text fields can be mixed in one grid without overlapping.
    auto addChoice = [&](const QString& label, const QStringList& entries) {
        auto* choice = new QComboBox(box);
        choice->addItems(entries);
        auto* caption = new QLabel(label, box);
        caption->setBuddy(choice);
        grid->addWidget(caption, row, 0);
        grid->addWidget(choice, row, 1);
        ++row;
        return choice;
    };
    for (TitrationInput input : titrationInputs) {
        // Places the titrant choice directly above its concentration. This is also the only place
        // titrant_ is set, so titrationInputs has to contain TitrantConcentration.
        if (input == TitrationInput::TitrantConcentration) {
            titrant_ = addChoice(QStringLiteral("Titrant"), {QStringLiteral("Strong base (NaOH)"),
                                                             QStringLiteral("Strong acid (HCl)")});
        }
        auto* field = new QLineEdit(fromStd(defaultText(input)), box);
        field->setAccessibleName(fromStd(inputLabel(input)));
        auto* caption = new QLabel(fromStd(inputLabel(input)), box);
        caption->setBuddy(field);
        // The note starts empty and takes up the third column; showFailure fills it and clearNotes
        // empties it again.
        auto* note = new QLabel(box);
        note->setStyleSheet(QStringLiteral("color: #c00000"));
        note->setWordWrap(true);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(note, row, 2);
        // Both slots are filled in the same pass, so each input in titrationInputs has a field and
        // a note once the loop ends.
        fields_[indexOf(input)] = field;
        notes_[indexOf(input)] = note;
        connect(field, &QLineEdit::returnPressed, this, guarded([this] { calculate(); }));
        ++row;
    }
    // The placeholder shows only while the field is empty, telling the user which volume an empty
    // entry stands for.
    field(TitrationInput::FinalVolume)
        .setPlaceholderText(QStringLiteral("1.5 × last equivalence volume"));
    activity_ = addChoice(QStringLiteral("Activity correction"),
                          {QStringLiteral("None (ideal)"), QStringLiteral("Davies")});
    // Spare width goes to the notes, which hold the longest text, and not to the input fields.
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* TitrationWindow::buildResults() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* actions = new QHBoxLayout;
    calculate_ = new QPushButton(QStringLiteral("Calculate"), panel);
    save_ = new QPushButton(QStringLiteral("Save table…"), panel);
    copy_ = new QPushButton(QStringLiteral("Copy"), panel);
    // Nothing can be saved or copied yet. showResults enables both buttons after a calculation,
    // and no later failure disables them, because the earlier results are kept.
    save_->setEnabled(false);
    copy_->setEnabled(false);
    slope_ = new QCheckBox(QStringLiteral("Show dpH/dV"), panel);
    // The casts are needed because the loop deduces one element type from the braced list, and
    // buttons and check box are different pointer types.
    for (QWidget* widget : {static_cast<QWidget*>(calculate_), static_cast<QWidget*>(save_),
                            static_cast<QWidget*>(copy_), static_cast<QWidget*>(slope_)}) {
        actions->addWidget(widget);
    }
    actions->addStretch(1);
    layout->addLayout(actions);
    connect(calculate_, &QPushButton::clicked, this, guarded([this] { calculate(); }));
    connect(save_, &QPushButton::clicked, this, guarded([this] { saveTable(); }));
    connect(copy_, &QPushButton::clicked, this, guarded([this] { copyTable(); }));
    // Changes the chart at once without recalculating. The lambda reads phChart_ when it runs, not
    // when it is connected, which matters because the constructor creates the chart only after
    // this method returns.
    connect(slope_, &QCheckBox::toggled, this,
            guarded([this](bool on) { phChart_->setSlopeVisible(on); }));

    pkasUsed_ = new QLabel(QStringLiteral("pKa values used: none yet"), panel);
    pkasUsed_->setWordWrap(true);
    sampleSummary_ = new QLabel(panel);
    sampleSummary_->setWordWrap(true);
    species_ =
        makeTable(panel, {QStringLiteral("Species"), QStringLiteral("Charge"),
                          QStringLiteral("Concentration (mol/L)"), QStringLiteral("Fraction")});
    equivalence_ = makeTable(
        panel, {QStringLiteral("Point"), QStringLiteral("Volume (mL)"), QStringLiteral("pH")});
    layout->addWidget(pkasUsed_);
    layout->addWidget(sampleSummary_);
    layout->addWidget(new QLabel(QStringLiteral("Sample before titration"), panel));
    layout->addWidget(species_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Equivalence points"), panel));
    layout->addWidget(equivalence_, 1);
    return panel;
}

void TitrationWindow::setCharge(int charge) {
    field(TitrationInput::Charge).setText(QString::number(charge));
}

QLineEdit& TitrationWindow::field(TitrationInput input) const {
    // Dereferences the slot directly, so it may be called only after buildInputs has filled the
    // array.
    return *fields_[indexOf(input)];
}

QLabel& TitrationWindow::fieldNote(TitrationInput input) const {
    return *notes_[indexOf(input)];
}

QString TitrationWindow::status() const {
    return status_->text();
}

void TitrationWindow::calculate() {
    // A long grid with Davies activities takes a noticeable moment.
    const BusyCursor busy;
    // Clearing comes before reading, so a note from an earlier attempt cannot remain beside a
    // field that has since been corrected.
    clearNotes();
    try {
        // Everything is computed before anything is shown: a failure leaves the old results.
        TitrationResults results = computeTitration(readTitrationRequest(*inputs_, mainForm_));
        // Shown by reference first and moved afterwards. If showing throws, results_ still holds
        // the previous calculation.
        showResults(results);
        results_ = std::move(results);
    } catch (const Failure& failure) {
        showFailure(failure);
        // Rethrown so that the caller learns of the failure as well; what was written to the
        // window is only the user's view of it.
        throw;
    }
}

void TitrationWindow::clearNotes() {
    for (QLabel* note : notes_) {
        note->clear();
    }
}

void TitrationWindow::showFailure(const Failure& failure) {
    const QString message = QString::fromStdString(failure.message());
    // The pointer form of dynamic_cast gives null for other failures instead of throwing. An
    // InputFailure may also name no field, as when the fault lies in the main form; then only the
    // status line carries the message.
    if (const auto* input = dynamic_cast<const InputFailure*>(&failure); input && input->input()) {
        fieldNote(*input->input()).setText(message);
        // Moves the cursor to the field at fault so the user can correct it and press Return to
        // calculate again.
        field(*input->input()).setFocus();
    }
    status_->setText(QStringLiteral("Not calculated: %1").arg(message));
}

void TitrationWindow::showResults(const TitrationResults& results) {
    const TitrationRequest& request = results.request;
    QStringList pks;
    // The values come from the request that was computed, not from the form, so the label still
    // names the right ones after the main form is edited.
    for (double pK : request.pks) {
        pks << QString::fromStdString(shortestText(pK));
    }
    pkasUsed_->setText(QStringLiteral("pKa values used (main window): %1").arg(pks.join(", ")));
    showSample(results);
    showEquivalences(results);
    phChart_->showCurve(results);
    bufferChart_->showCurve(results);
    save_->setEnabled(true);
    copy_->setEnabled(true);
    // The first arg fills %1, and the two-argument call then fills %2 and %3 together. With 500
    // points, 37.5 mL and a volume the user typed, %3 is empty and the text reads "Calculated 500
    // points up to 37.5 mL."
    QString status = QStringLiteral("Calculated %1 points up to %2 mL%3.")
                         .arg(results.curve.size())
                         .arg(significant(request.finalVolume),
                              request.finalVolumeDefaulted
                                  ? QStringLiteral(" (1.5 × the last equivalence volume)")
                                  : QString());
    // Warnings do not stop a calculation; each is appended to the same line as a sentence of its
    // own.
    for (const std::string& warning : results.warnings) {
        status += QStringLiteral(" Warning: %1.").arg(QString::fromStdString(warning));
    }
    status_->setText(status);
}

void TitrationWindow::showSample(const TitrationResults& results) {
    const Equilibrium& sample = results.sample;
    const bool davies = results.request.setup.sample.activity == ActivityModel::Davies;
    QString summary = QStringLiteral("Sample pH %1").arg(fixed(sample.pH, 2));
    // Ionic strength is mentioned only when the computed request used the Davies model.
    if (davies) {
        summary += QStringLiteral(", ionic strength %1 mol/L (Davies)")
                       .arg(significant(sample.ionicStrength));
    }
    sampleSummary_->setText(summary);

    // The table describes the first acid and the first component, taken as a pair: charges come
    // from one and concentrations from the other. Neither list may be empty, since front() on an
    // empty one is undefined.
    const AcidComponent& acid = results.request.setup.sample.acids.front();
    const ComponentSpeciation& speciation = sample.components.front();
    // One row for each protonation state plus two for H+ and OH-. An acid with two pKa values has
    // three states (2, 1 and 0 protons), giving five rows.
    const int rows = static_cast<int>(speciation.fractions.size()) + 2;
    species_->setRowCount(rows);
    // Most protons first, as the acid loses them along the titration with a base.
    int row = 0;
    // Tests before decrementing, so the unsigned counter reaches 0 inside the body without an
    // endless loop. With three fractions the body sees 2, 1 and 0.
    for (std::size_t protons = speciation.fractions.size(); protons-- > 0;) {
        setRow(*species_, row++,
               {QString::fromStdString(speciesLabel(protons)),
                chargeText(acid.speciesCharge(protons)),
                significant(speciation.concentrations[protons]),
                significant(speciation.fractions[protons])});
    }
    // The fraction cell is set to an empty string and not skipped, because these ions are not
    // states of the acid and an older figure may be in that cell.
    setRow(*species_, row++,
           {QStringLiteral("H+"), QStringLiteral("+1"), significant(sample.hydrogen), QString()});
    setRow(*species_, row,
           {QStringLiteral("OH-"), QStringLiteral("-1"), significant(sample.hydroxide), QString()});
}

void TitrationWindow::showEquivalences(const TitrationResults& results) {
    const Equivalences& points = results.equivalences;
    // The table lists the stoichiometric points; the inflection points are the chart's.
    std::vector<EquivalencePoint> stoichiometric;
    for (const EquivalencePoint& point : points.equivalence) {
        // The points are copied into a separate list first because the row count must be known
        // before filling, and because numbering by position would leave gaps if other kinds were
        // mixed in.
        if (point.kind == EquivalenceKind::Stoichiometric) {
            stoichiometric.push_back(point);
        }
    }
    // Two stoichiometric and two half-equivalence points give four rows. Setting the count also
    // removes surplus rows from an earlier, longer result.
    equivalence_->setRowCount(
        static_cast<int>(stoichiometric.size() + points.halfEquivalence.size()));
    int row = 0;
    for (std::size_t i = 0; i < stoichiometric.size(); ++i) {
        const EquivalencePoint& point = stoichiometric[i];
        setRow(*equivalence_, row++,
               {QStringLiteral("Equivalence %1").arg(i + 1), fixed(point.volume, 3),
                fixed(point.pH, 2)});
    }
    // Numbering restarts at 1 here, so the half-equivalence points follow as a second group below
    // the equivalence points.
    for (std::size_t i = 0; i < points.halfEquivalence.size(); ++i) {
        const EquivalencePoint& point = points.halfEquivalence[i];
        setRow(*equivalence_, row++,
               {QStringLiteral("Half-equivalence %1").arg(i + 1), fixed(point.volume, 3),
                fixed(point.pH, 2)});
    }
}

// Saving and copying both get their text here, so the file and the clipboard receive the same CSV.
std::string TitrationWindow::tableText() const {
    if (!results_) {
        throw Failure(FailureKind::Value, "no titration has been calculated yet");
    }
    return curveCsv(*results_);
}

void TitrationWindow::saveTable() {
    // Taken before the dialog opens, so with no results the user is not asked for a name in vain.
    const std::string table = tableText();
    const std::optional<dialogs::SaveChoice> chosen = dialogs::saveFileName(
        this, QStringLiteral("Save table"),
        {QStringLiteral("CSV table (*.csv)"), QStringLiteral("All Files (*)")},
        QStringLiteral("corvane-titration.csv"));
    // No choice means the dialog was cancelled; the status line stays as it was.
    if (!chosen) {
        return;
    }
    QString fileName = chosen->fileName;
    // The extension is added only under the CSV filter and only when the name has none: "run1"
    // becomes "run1.csv", while "run1.txt" stays. Under "All Files" the name is used as typed.
    if (QFileInfo(fileName).suffix().isEmpty() && chosen->nameFilter.startsWith("CSV")) {
        fileName += QStringLiteral(".csv");
    }
    try {
        saveBytes(fileName, QByteArray::fromStdString(table));
    } catch (const Failure& failure) {
        // Someone whose save failed unseen would believe the table was kept.
        dialogs::warning(this, QStringLiteral("Corvane: Save failed"),
                         QString::fromStdString(failure.message()));
        throw;
    }
    // Reached only after a successful save, and names the path actually written, including an
    // added extension.
    status_->setText(QStringLiteral("Table saved to %1").arg(QDir::toNativeSeparators(fileName)));
}

void TitrationWindow::copyTable() {
    // The text is produced before the clipboard is changed, so a failure leaves its contents
    // alone.
    QGuiApplication::clipboard()->setText(QString::fromStdString(tableText()));
    status_->setText(QStringLiteral("Table copied to the clipboard"));
}

} // namespace corvane
