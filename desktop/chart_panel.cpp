// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_panel.h"

#include "chart_view.h"

#include <QChart>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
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

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools_->addTo(*toolbar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(view_, 1);
    layout->addWidget(readout_);
}

QString ChartPanel::readout() const {
    return readout_->text();
}

} // namespace corvane
