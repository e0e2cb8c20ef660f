#pragma once

#include "common/panels/text_box_group.h"

#include <QWidget>
#include <array>

class CWButton;
class CWGraph;
class CWSlide;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;

namespace orbisk::replies {
struct Reply;
}

namespace orbisk::panels {

// The raw sensor bits' controls under their own names, for the windows that
// show them: orbdesk's Sensor Bits, orbnet's Sensor Bits and the self test.
// A panel has either the slides or the chart; the other stays nullptr.
struct RawBitsControls {
    QGroupBox* fraBits = nullptr;   // "Raw Sensor Bits"
    QLineEdit* txtHeader = nullptr;
    QLineEdit* txtRawMag1 = nullptr;
    QLineEdit* txtRawMag2 = nullptr;
    QLineEdit* txtRawMag3 = nullptr;
    QLineEdit* txtRawAcc1 = nullptr;
    QLineEdit* txtRawAcc2 = nullptr;
    QLineEdit* txtRawAcc3 = nullptr;
    QLineEdit* txtRawAngRate1 = nullptr;
    QLineEdit* txtRawAngRate2 = nullptr;
    QLineEdit* txtRawAngRate3 = nullptr;
    QLineEdit* txtTimerTicks = nullptr;
    QLineEdit* txtCS = nullptr;

    QGroupBox* fraSlider = nullptr;   // "Sliders"
    CWSlide *SlideMag1 = nullptr, *SlideMag2 = nullptr, *SlideMag3 = nullptr;
    CWSlide *SlideAcc1 = nullptr, *SlideAcc2 = nullptr, *SlideAcc3 = nullptr;
    CWSlide *SlideAR1 = nullptr, *SlideAR2 = nullptr, *SlideAR3 = nullptr;

    QGroupBox* fraGraph = nullptr;   // "Graph"
    CWGraph* CWGraph1 = nullptr;

    // The slides from SlideMag1 to SlideAR3.
    std::array<CWSlide*, 9> slides() const;
};

// The raw-bits panel: the "Raw Sensor Bits" group box (header, nine counts,
// ticks and checksum, with the window's indicator) and beside it either nine
// slides of 0..65535 or a chart of nine plots (one colour per sensor group;
// solid, dash, dot within it) over "Reads" and "Bits".
class RawBitsPanel : public QWidget, public RawBitsControls {
public:
    enum class Beside { Slides, Chart };
    struct Params {
        std::array<const char*, 9> countCaptions;
        const char* ticksCaption;
        Beside beside;
        bool slidesFollowBoxes;   // each count box drives its slide (orbnet)
    };
    static Params sensorBits();
    static Params networkSensorBits();
    static Params selfTest();

    // The x span of the chart after a start.
    static constexpr double ChartSpan = 200;

    RawBitsPanel(const Params& params, CWButton* indicator, QWidget* parent);

    // Puts a group box below the boxes (the self test's shift boxes).
    void addBelowBoxes(QWidget* group);

    // Keeps one reply's header, nine counts and checksum to show, with
    // `ticks` in the ticks box (cheap: no text yet). With a chart, every
    // captured reply is a point of each plot, shown or not.
    void capture(const replies::Reply& reply, double ticks);
    // Shows the values captured last on the boxes and the slides, or draws
    // the chart.
    void show();
    // Empties the twelve boxes (slides that follow them go to 0).
    void clearBoxes();
    // Sets the nine slides to 0.
    void resetSlides();

private:
    void addSlides(bool followBoxes);
    void addChart();

    Params params_;
    TextBoxGroup bits_;
    QVBoxLayout* left_;
    bool leftStretch_ = false;
    std::array<double, 9> counts_{};   // Mag1..Mag3, Acc1..Acc3, AngRate1..AngRate3
};

} // namespace orbisk::panels
