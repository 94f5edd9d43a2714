// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/chart_panel.h"

#include "desktop/chart_view.h"
#include "desktop/checked_save.h"
#include "desktop/dialogs.h"
#include "model/failure.h"

#include <QAction>
#include <QChart>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

namespace corvane {

ChartPanel::ChartPanel(QChart* chart, std::function<void()> resetView,
                       ChartTools::ReadoutText readoutText, const QString& figureName,
                       QWidget* parent)
    : QWidget(parent), chart_(chart) {
    view_ = new ChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    tools_ = new ChartTools(*view_, std::move(resetView), this);
    tools_->setFigureName(figureName);
    readout_ = new QLabel(this);
    tools_->showReadoutIn(*readout_, std::move(readoutText));

    toolbar_ = new QToolBar(this);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools_->addTo(*toolbar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar_);
    layout->addWidget(view_, 1);
    layout->addWidget(readout_);
}

void ChartPanel::addDataTools(DataTable table, const QString& suggestedName) {
    table_ = std::move(table);
    tableName_ = suggestedName;
    toolbar_->addSeparator();
    exportData_ = toolbar_->addAction(QStringLiteral("Export data…"));
    exportData_->setStatusTip(QStringLiteral("Save the plotted numbers as a CSV table"));
    connect(exportData_, &QAction::triggered, this, [this] { exportData(); });
    copyData_ = toolbar_->addAction(QStringLiteral("Copy data"));
    copyData_->setStatusTip(QStringLiteral("Copy the plotted numbers as a tab-separated table"));
    connect(copyData_, &QAction::triggered, this, [this] {
        reportingFailures(std::cerr, [this] {
            QGuiApplication::clipboard()->setText(QString::fromStdString(table_('\t')));
        });
    });
}

void ChartPanel::exportData() {
    std::ostringstream report;
    const bool saved = reportingFailures(report, [this] {
        const std::optional<dialogs::SaveChoice> chosen = dialogs::saveFileName(
            this, QStringLiteral("Export data"), {QStringLiteral("CSV table (*.csv)")}, tableName_);
        if (!chosen) {
            return;
        }
        QString fileName = chosen->fileName;
        if (QFileInfo(fileName).suffix().isEmpty()) {
            fileName += QStringLiteral(".csv");
        }
        saveBytes(fileName, QByteArray::fromStdString(table_(',')));
    });
    if (!saved) {
        // Someone whose export failed unseen would believe the table was kept.
        std::cerr << report.str() << std::flush;
        dialogs::warning(this, QStringLiteral("Export data"),
                         QString::fromStdString(report.str()).trimmed());
    }
}

QString ChartPanel::readout() const {
    return readout_->text();
}

} // namespace corvane
