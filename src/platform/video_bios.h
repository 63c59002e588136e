// The video BIOS (int 10h) as the driver uses it, with the card's extension query.
#pragma once

#include <cstdint>

#include "platform/card.h"
#include "platform/seam_types.h"

namespace sigma400 {

class VideoBios : public VideoBiosFacts {
  public:
    explicit VideoBios(Card& card) : card_(card) {}

    ModeAndPage GetMode() const { return {mode_, page_}; }              // 0Fh
    void SetMode(uint8_t mode);                                         // 00h
    void SelectPage(uint8_t page);                                      // 05h
    void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // 02h
    // The card's extension 8Fh: subfunction 00h answers with the card's I/O base; any other
    // subfunction answers 0.
    uint16_t ExtensionQuery(uint8_t subfunction) const;

    uint8_t CursorRow(uint8_t page) const { return cursorRow_[page % kPages]; }
    uint8_t CursorColumn(uint8_t page) const { return cursorColumn_[page % kPages]; }

  private:
    Card& card_;
    uint8_t mode_ = kTextMode;
    uint8_t page_ = 0;
    uint8_t cursorRow_[kPages] = {};
    uint8_t cursorColumn_[kPages] = {};
};

}  // namespace sigma400
