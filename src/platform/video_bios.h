// The video BIOS (int 10h) as the driver uses it, with the card's extension query.
#pragma once

#include <cstdint>

#include "platform/card.h"
#include "platform/seam_types.h"

namespace sigma400 {

// What a video BIOS knows of the card: its mode and its extension query. A machine without
// the card knows neither.
struct CardSupport {
    bool mode = true;
    bool query = true;
};

class VideoBios : public VideoBiosFacts {
  public:
    explicit VideoBios(Card& card, CardSupport support = {}) : card_(card), support_(support) {}

    ModeAndPage GetMode() const { return {mode_, page_}; }              // 0Fh
    void SetMode(uint8_t mode);                                         // 00h
    void SelectPage(uint8_t page);                                      // 05h
    void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // 02h
    // The card's extension 8Fh: returns AX after the call. Subfunction 00h answers with the
    // card's I/O base; any other subfunction answers 0. A BIOS that does not know the query
    // leaves AX as it went in, AH = 8Fh and AL = the subfunction.
    uint16_t ExtensionQuery(uint8_t subfunction) const;

    uint8_t CursorRow(uint8_t page) const { return cursorRow_[page % kPages]; }
    uint8_t CursorColumn(uint8_t page) const { return cursorColumn_[page % kPages]; }

  private:
    Card& card_;
    CardSupport support_;
    uint8_t mode_ = kTextMode;
    uint8_t page_ = 0;
    uint8_t cursorRow_[kPages] = {};
    uint8_t cursorColumn_[kPages] = {};
};

}  // namespace sigma400
