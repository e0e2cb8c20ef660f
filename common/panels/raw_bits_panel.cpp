/*
 * Builds the raw-bits panel: a TextBoxGroup of twelve read-only boxes (header, nine counts, ticks,
 * checksum) and, chosen by Params, either a group of nine vertical slides or a nine-plot chart.
 * The three Params factories fix the captions and that choice. The box members of RawBitsControls
 * are looked up by name in the group after it is built. Replies go in through capture(), which
 * only keeps values and feeds the chart, and appear on show(), so a window can capture every reply
 * and show at its own rate.
 */
#include "common/panels/raw_bits_panel.h"

#include "common/replies/decoders.h"
#include "common/shell/number_text.h"
#include "platform/controls/cwgraph.h"
#include "platform/controls/cwslide.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <iterator>
#include <vector>

namespace orbisk::panels {

namespace {

// The upper end of both the slides' range and the chart's y axis, which run from 0.
constexpr double CountMax = 65535;

// A box of the panel and its member in RawBitsControls, named once.
struct RawBox {
    const char* name;
    // A pointer to member, so one table serves every panel: the constructor writes each box it
    // finds into this->*member.
    QLineEdit* RawBitsControls::*member;
};
#define ORBISK_RAW_BOX(member) RawBox{#member, &RawBitsControls::member}
// The boxes in their order: the header, the nine counts, ticks and checksum.
const RawBox RawBoxes[] = {ORBISK_RAW_BOX(txtHeader),      ORBISK_RAW_BOX(txtRawMag1),
                           ORBISK_RAW_BOX(txtRawMag2),     ORBISK_RAW_BOX(txtRawMag3),
                           ORBISK_RAW_BOX(txtRawAcc1),     ORBISK_RAW_BOX(txtRawAcc2),
                           ORBISK_RAW_BOX(txtRawAcc3),     ORBISK_RAW_BOX(txtRawAngRate1),
                           ORBISK_RAW_BOX(txtRawAngRate2), ORBISK_RAW_BOX(txtRawAngRate3),
                           ORBISK_RAW_BOX(txtTimerTicks),  ORBISK_RAW_BOX(txtCS)};
#undef ORBISK_RAW_BOX

std::vector<TextBoxGroup::Box> boxesOf(const RawBitsPanel::Params& p)
{
    // Twelve labels, matching RawBoxes by index: Header, the nine count captions, the ticks
    // caption and Check Sum.
    std::vector<const char*> labels{"Header"};
    labels.insert(labels.end(), p.countCaptions.begin(), p.countCaptions.end());
    labels.insert(labels.end(), {p.ticksCaption, "Check Sum"});
    std::vector<TextBoxGroup::Box> boxes;
    for (std::size_t i = 0; i < std::size(RawBoxes); ++i) boxes.push_back({RawBoxes[i].name, labels[i]});
    return boxes;
}

// With slides the boxes go in rows of four above them: side by side the two
// groups are wider than the frame's client area.
TextBoxGroup::Layout layoutOf(const RawBitsPanel::Params& p)
{
    // With slides, the twelve boxes go in a grid of four columns, each cell a label over its box;
    // otherwise they go one per row with the label to the right.
    if (p.beside == RawBitsPanel::Beside::Slides) return {"fraBits", "Raw Sensor Bits", {}, 4, boxesOf(p)};
    return {"fraBits", "Raw Sensor Bits", boxesOf(p), 0, {}};
}

} // namespace

std::array<CWSlide*, 9> RawBitsControls::slides() const
{
    return {SlideMag1, SlideMag2, SlideMag3, SlideAcc1, SlideAcc2, SlideAcc3, SlideAR1, SlideAR2, SlideAR3};
}

RawBitsPanel::Params RawBitsPanel::sensorBits()
{
    return {{"Raw Magnetometer 1", "Raw Magnetometer 2", "Raw Magnetometer 3", "Raw Accelerometer 1",
             "Raw Accelerometer 2", "Raw Accelerometer 3", "Raw Angular Rate 1", "Raw Angular Rate 2",
             "Raw Angular Rate 3"},
            "Timer Ticks",
            Beside::Slides,
            false};
}

RawBitsPanel::Params RawBitsPanel::networkSensorBits()
{
    Params p = sensorBits();
    p.ticksCaption = "Elapsed Ticks";   // the ticks since the node's reply shown before
    // Orbnet's slides take their values from the boxes' text, not from show().
    p.slidesFollowBoxes = true;
    return p;
}

RawBitsPanel::Params RawBitsPanel::selfTest()
{
    // The count captions name their plot's line: the boxes are the chart's legend.
    return {{"Mag 1 (solid)", "Mag 2 (dash)", "Mag 3 (dot)", "Acc 1 (solid)", "Acc 2 (dash)", "Acc 3 (dot)",
             "Ang Rate 1 (solid)", "Ang Rate 2 (dash)", "Ang Rate 3 (dot)"},
            "Timer Ticks",
            Beside::Chart,
            false};
}

RawBitsPanel::RawBitsPanel(const Params& params, CWButton* indicator, QWidget* parent)
    : QWidget(parent), params_(params), bits_(this, layoutOf(params), indicator)
{
    fraBits = bits_.groupBox();
    // textBoxNamed throws unless exactly one box has the name, so a missing or doubled box fails
    // when the panel is constructed.
    for (const RawBox& box : RawBoxes) this->*box.member = textBoxNamed(fraBits, box.name);

    // Slides go below the boxes; a chart goes to their right.
    auto* layout = new QBoxLayout(
        params.beside == Beside::Slides ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    left_ = new QVBoxLayout;
    left_->addWidget(fraBits);
    layout->addLayout(left_);
    if (params.beside == Beside::Slides) addSlides(params.slidesFollowBoxes);
    else addChart();
    // The slides' or the chart's group takes all the extra space.
    layout->addWidget(fraSlider ? fraSlider : fraGraph, 1);
}

void RawBitsPanel::addSlides(bool followBoxes)
{
    fraSlider = new QGroupBox(QStringLiteral("Sliders"), this);
    fraSlider->setObjectName(QStringLiteral("fraSlider"));
    auto* grid = new QGridLayout(fraSlider);
    const struct {
        CWSlide** slide;
        const char* name;
        const char* label;
    } slides[] = {{&SlideMag1, "SlideMag1", "Mag1"}, {&SlideMag2, "SlideMag2", "Mag2"},
                  {&SlideMag3, "SlideMag3", "Mag3"}, {&SlideAcc1, "SlideAcc1", "Acc1"},
                  {&SlideAcc2, "SlideAcc2", "Acc2"}, {&SlideAcc3, "SlideAcc3", "Acc3"},
                  {&SlideAR1, "SlideAR1", "AR1"},    {&SlideAR2, "SlideAR2", "AR2"},
                  {&SlideAR3, "SlideAR3", "AR3"}};
    int column = 0;
    for (const auto& s : slides) {
        auto* slide = new CWSlide(fraSlider, Qt::Vertical);
        slide->setObjectName(QLatin1String(s.name));
        slide->setRange(0, CountMax);
        slide->setMinimumHeight(200);
        *s.slide = slide;
        // boxes()[column + 1] skips the header box, so column 0 (Mag1) follows the second box and
        // column 8 (AR3) the tenth.
        if (followBoxes) {
            // The number at the start of the box's text, read with a point
            // (an empty text is 0).
            connect(bits_.boxes()[column + 1], &QLineEdit::textChanged, slide,
                    [slide](const QString& text) { slide->setValue(NumberText::Val(text)); });
        }
        grid->addWidget(slide, 0, column);
        grid->addWidget(new QLabel(QLatin1String(s.label), fraSlider), 1, column, Qt::AlignHCenter);
        ++column;
    }
}

void RawBitsPanel::addChart()
{
    fraGraph = new QGroupBox(QStringLiteral("Graph"), this);
    fraGraph->setObjectName(QStringLiteral("fraGraph"));
    CWGraph1 = new CWGraph(fraGraph, 9);
    CWGraph1->setObjectName(QStringLiteral("CWGraph1"));
    // One colour per group (field, acceleration, rate); solid, dash, dot within it.
    const QColor groups[] = {QColor(200, 0, 0), QColor(0, 90, 220), QColor(0, 140, 0)};
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    // For k from 1 to 9, (k - 1) / 3 picks the group's colour and (k - 1) % 3 the line style; for
    // example, plot 5 (Acc 2) gets the second colour, dashed.
    for (int k = 1; k <= 9; ++k) CWGraph1->setPlotStyle(k, groups[(k - 1) / 3], styles[(k - 1) % 3], 1.5);
    CWGraph1->setXAxisCaption(QStringLiteral("Reads"));
    CWGraph1->setYAxisCaption(QStringLiteral("Bits"));
    CWGraph1->setYAxisRange(0, CountMax);
    CWGraph1->setXAxisRange(0, ChartSpan);
    // Points come at the line's rate; the chart is drawn with the boxes.
    CWGraph1->setDeferAppends(true);
    CWGraph1->setMinimumSize(560, 360);
    auto* graph = new QVBoxLayout(fraGraph);
    graph->addWidget(CWGraph1);
}

void RawBitsPanel::addBelowBoxes(QWidget* group)
{
    // The stretch is added once, at the end. Each group is inserted just before it, so groups
    // stack under the boxes in the order of the calls and the stretch stays last.
    if (!leftStretch_) {
        left_->addStretch(1);
        leftStretch_ = true;
    }
    left_->insertWidget(left_->count() - 1, group);
}

void RawBitsPanel::capture(const replies::Reply& reply, double ticks)
{
    const auto& c = reply.values;
    // Only the nine counts are kept here, for the slides and the chart; the boxes take their own
    // copy through bits_.capture.
    for (size_t i = 0; i < counts_.size(); ++i) counts_[i] = c[i];
    // The ticks box gets the caller's ticks, not a value from the reply's envelope.
    bits_.capture({reply.envelope.header, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], ticks,
                   reply.envelope.checksum});
    // With a chart, every capture adds a point to each plot, whether or not show() follows.
    if (CWGraph1)
        for (int k = 1; k <= 9; ++k) CWGraph1->ChartY(k, counts_[size_t(k - 1)]);
}

void RawBitsPanel::show()
{
    bits_.show();
    if (CWGraph1) CWGraph1->replotNow();
    // Slides that follow their boxes were already set when the boxes' text changed; a chart panel
    // has no slides.
    if (!fraSlider || params_.slidesFollowBoxes) return;
    const std::array<CWSlide*, 9> all = slides();
    for (size_t i = 0; i < all.size(); ++i) all[i]->setValue(counts_[i]);
}

void RawBitsPanel::clearBoxes()
{
    bits_.clear();
}

void RawBitsPanel::resetSlides()
{
    if (!fraSlider) return;
    for (CWSlide* s : slides()) s->setValue(0);
}

} // namespace orbisk::panels
