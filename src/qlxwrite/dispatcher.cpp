// The writer's per-document sequence and its dispatcher: one action per
// conversion event, and the writing of body text, single characters, special
// bytes and page breaks.
#include "formats/quillex.h"
#include "qlxwrite/writer.h"

namespace qlxwrite {

namespace ev = wpread::ev;

Writer::Writer(shell::Messages& messages, fonts::FontTable& table, fonts::DocumentFontList& fonts,
               wpread::SharedFormat& format)
    : messages_(messages), table_(table), fonts_(fonts), format_(format) {}

void Writer::reset_writer() {
  // Made by its member initializers alone (WriterState{} would clear every
  // byte of it first, the buffers' bytes among them, which nothing reads).
  const WriterState fresh;
  s_ = fresh;
  format_ = wpread::SharedFormat{};
  base_name_.clear();
}

// The font list is only collected as pending lines here. It goes out when those lines are flushed,
// which for ordinary text happens just before the first text is written.
void Writer::write_prologue(std::string_view base_name) {
  base_name_ = base_name;
  write_font_list();
  build_ruler();
}

void Writer::finish_document() {
  write_out_held();
  if (s_.line_open) end_line(kNoEvent);
  // Lines still collected here belong to a construct the document never
  // closed (a header or a mark cut off by the end of the file); they are kept.
  if (!s_.pending_lines.empty()) {
    const auto& p = s_.pending_lines;
    if (p.data[p.size - 1] != qlx::kLf) {
      pend_byte(qlx::kCr);
      pend_byte(qlx::kLf);
    }
    flush_pending();
  }
  if (!output_->flush()) write_error();
}


// Every event but those dispatch_event hands on itself.
void Writer::dispatch_coded_event(const wpread::EventRecord& event) {
  const int16_t e = event.event;
  switch (e) {
    case ev::hard_return:
      s_.paragraph_start = true;
      s_.hard_return_pending = true;
      end_line(event);
      break;
    case ev::tab_left:
    case ev::tab_decimal:
      tab_to_column(event);
      break;
    case ev::page_number:
      page_number();
      break;
    case ev::soft_page:
      soft_page_break(event);
      break;
    case ev::hard_page:
      hard_page_break(event);
      break;
    case ev::justify_on:
      set_justification('J');
      break;
    case ev::justify_off:
      set_justification('R');
      break;
    case ev::soft_hyphen:
      soft_hyphen();
      break;
    case ev::tab_center:
      tab_stop_run(event);
      break;
    case ev::center_on_margins:
      centre_run(event);
      break;
    case ev::tab_right:
      right_tab(event);
      break;
    case ev::end_of_aligned_text:
      end_of_aligned_text(event);
      break;
    case ev::hard_hyphen_line_end:
    case ev::hard_hyphen_page_end:
      put_byte(qlx::kHyphen);
      end_line(event);
      break;
    case ev::soft_hyphen_line_end:
    case ev::soft_hyphen_page_end:
      put_byte(qlx::kSoftHyphen);
      end_line(event);
      break;
    case ev::end_of_indent:
      end_of_indent();
      break;
    case ev::indent:
      left_indent(event);
      break;
    case ev::indent_left_right:
      left_right_indent(event);
      break;
    case ev::block_protect:
    case ev::conditional_end_of_page:
    case ev::advance:
    case ev::page_side:
    case ev::widow_orphan_on:
    case ev::widow_orphan_off:
      layout_line(event);
      break;
    case ev::unknown_code:
      unknown_code(event);
      break;
    case ev::line_height:
      spacing_lines(
          static_cast<int16_t>(static_cast<int16_t>(event.value[0] * format_.line_spacing) / 10));
      break;
    case ev::margins:
      set_margins(event);
      break;
    case ev::tab_set:
      tab_set(event);
      break;
    case ev::line_spacing:
      spacing_lines(static_cast<int16_t>(event.value[0] / 10));
      break;
    case ev::top_bottom_margins:
      top_bottom_margins(event);
      break;
    case ev::suppress_page_format:
      suppress_page_format(event);
      break;
    case ev::page_number_position:
      page_number_position(event);
      break;
    case ev::paper_size:
      paper_size(event);
      break;
    case ev::font_change:
      font_change(event);
      break;
    case ev::column_definition:
      column_definition(event);
      break;
    case ev::flush_right:
      flush_right(event);
      break;
    case ev::page_number_set:
      page_number_set(event);
      break;
    case ev::header_footer_begin:
      header_footer_begin(event);
      break;
    case ev::header_footer_end:
      header_footer_end();
      break;
    case ev::footnote_begin:
      footnote_begin(event);
      break;
    case ev::note_end:
      note_end(event);
      break;
    case ev::endnote_begin:
      endnote_begin(event);
      break;
    case ev::toc_mark_begin:
      toc_mark_begin(event);
      break;
    case ev::toc_mark_end:
      toc_mark_end();
      break;
    case ev::list_mark_begin:
      list_mark_begin();
      break;
    case ev::list_mark_end:
      list_mark_end();
      break;
    case ev::index_entry:
      index_entry(event);
      break;
    case ev::endnote_placement:
      endnote_placement();
      break;
    case ev::generate_text:
      generate_text(event);
      break;
    case ev::printer_command:
      printer_command(event);
      break;
    case ev::comment:
      comment(event);
      break;
    case ev::columns_on:
      columns_on();
      break;
    case ev::columns_off:
      columns_off();
      break;
    case ev::justification: {
      static constexpr uint8_t kLetters[] = {'R', 'J', 'C', 'F'};
      const int16_t v = event.value[0];
      set_justification(v >= 0 && v <= 3 ? kLetters[v] : s_.justify_letter);
      break;
    }
    case ev::header_footer_off:
      header_footer_off(event);
      break;
    case ev::footnote_options:
    case ev::endnote_options:
      note_options(event);
      break;
    case ev::table_of_authority:
      table_of_authority(event);
      break;
    case ev::date_format:
      date_format();
      break;
    case ev::style_font_on:
      style_font_on(event);
      break;
    case ev::style_font_off:
      style_font_off(event);
      break;
    case ev::style_begin:
      style_note("Untranslatable feature: Begin style");
      break;
    case ev::style_end:
      style_note("Untranslatable feature: End style");
      break;
    case ev::center_on_position:
      center_on_position(event);
      break;
    case ev::table_end:
      table_end(event);
      break;
    case ev::single_indent_line:
      single_indent_line(event);
      break;
    case ev::hard_space:
      hard_space();
      break;
    case ev::hard_return_soft_page:
      s_.hard_return_pending = true;
      soft_page_break(event);
      break;
    case ev::table_definition:
      table_definition(event);
      break;
    case ev::table_cell:
      table_cell(event);
      break;
    case ev::index_entry_end:
      index_entry_end();
      break;
    case ev::style_global_font:
      style_global_font(event);
      break;
    default:
      // The untranslatable features that are only noted; nothing for
      // no_event, page markers, definitions and table boxes.
      plain_note(e);
      break;
  }
}

// The text of a header or footer, or of an entry being collected, goes to
// those (true when it goes there only); the first text of the document
// writes out the lines collected before it.
bool Writer::text_collected(const uint8_t* p, size_t size) {
  if (s_.rare.header_mode != HeaderMode::none) {
    header_append(p, size);
    return true;
  }
  if (s_.rare.in_toc_entry) {
    contents_prefix();
    pend_bytes(p, size);
  }
  if (s_.rare.in_list_entry) pend_bytes(p, size);
  if (s_.rare.in_index_entry) {
    pend_bytes(p, size);
    return true;
  }
  if (s_.rare.no_text_yet && !s_.rare.in_toc_entry && !s_.rare.in_list_entry) {
    flush_pending();
    s_.rare.no_text_yet = false;
  }
  return false;
}

// The text of an indent or an aligned run is written or held by those (true);
// a gap, tab or table cell still owed is padded to in front of it.
bool Writer::text_aligned(const uint8_t* p, int16_t n) {
  if (s_.rare.indent_active) {
    write_indented_text(p, n);
    return true;
  }
  if (holding(static_cast<size_t>(n))) {
    held_text_step(p, n);
    return true;
  }
  if (s_.rare.flush_gap != 0) {
    pad_after_text(static_cast<int16_t>(s_.rare.flush_gap - n), !s_.at_line_start);
    s_.rare.flush_gap = 0;
  }
  if (s_.rare.centre_gap != 0) {
    pad_after_text(s_.rare.centre_gap, !s_.at_line_start);
    s_.rare.centre_gap = 0;
  }
  if (s_.rare.tab_waiting) tab_action();
  if (s_.rare.cell_waiting) cell_action();
  return false;
}

// As with text, the rare states are asked one by one only when one is set.
void Writer::write_character(uint8_t c) {
  s_.paragraph_start = false;
  s_.line_open = true;
  if (c == 0) return;
  const bool rare = s_.rare.any();
  if (rare && s_.rare.header_mode != HeaderMode::none) {
    header_append_byte(c);
    return;
  }
  if (rare && s_.rare.margins_due) write_margins();
  emit_ruler();
  write_out(s_.fonts_off);
  if (rare && character_aligned(c)) return;
  write_out(s_.fonts_on);
  put_byte(c);
  s_.column = static_cast<int16_t>(s_.column + 1);
}

// A character of an aligned run is held (true), as is one of an index entry,
// which goes to the entry only; a character of a contents or list entry goes
// to the entry too; a tab or gap still owed is padded to in front of it.
bool Writer::character_aligned(uint8_t c) {
  if (holding(1)) {
    hold_byte(c);
    s_.at_line_start = false;
    if (s_.rare.centre_run_open && s_.centre_run_column < s_.column) write_out_held();
    return true;
  }
  if (s_.rare.tab_waiting) {
    tab_action();
  } else if (s_.rare.in_toc_entry || s_.rare.in_list_entry) {
    contents_prefix();
    pend_byte(c);
  } else if (s_.rare.in_index_entry) {
    pend_byte(c);
    return true;
  } else if (s_.rare.flush_gap != 0) {
    pad_after_text(s_.rare.flush_gap, !s_.at_line_start);
    s_.rare.flush_gap = 0;
  } else if (s_.rare.centre_gap != 0) {
    pad_after_text(s_.rare.centre_gap, !s_.at_line_start);
    s_.rare.centre_gap = 0;
  }
  return false;
}

void Writer::soft_hyphen() {
  if (s_.rare.header_mode != HeaderMode::none || s_.rare.in_index_entry) {
    // In a header or an index entry the hyphen is collected only. In a contents or list entry it
    // goes to the body or the held bytes and is collected as well, by the last line. The column is
    // not advanced here, as it is for a hard hyphen written to the body.
    pend_byte(qlx::kSoftHyphen);
  } else if (holding(1)) {
    hold_byte(qlx::kSoftHyphen);
  } else {
    put_byte(qlx::kSoftHyphen);
  }
  if (s_.rare.in_toc_entry || s_.rare.in_list_entry) pend_byte(qlx::kSoftHyphen);
}

// Body bytes that are written straight to the file open the line the way text
// does: the lines collected before the first text, the ruler and the default
// margins go first, and later lines wait for this line's end.
void Writer::start_body_bytes() {
  if (s_.rare.no_text_yet && !s_.rare.in_toc_entry && !s_.rare.in_list_entry) {
    flush_pending();
    s_.rare.no_text_yet = false;
  }
  emit_ruler();
  if (s_.rare.margins_due) write_margins();
  s_.line_open = true;
}

void Writer::hard_hyphen() {
  if (!s_.rare.any()) {
    body_hyphen();
    return;
  }
  if (s_.rare.header_mode != HeaderMode::none || s_.rare.in_index_entry) {
    pend_byte(qlx::kHardHyphen);
  } else if (holding(1)) {
    hold_byte(qlx::kHardHyphen);
  } else if (s_.rare.flush_gap != 0 || s_.rare.centre_gap != 0 || s_.rare.indent_active ||
             s_.rare.tab_waiting || s_.rare.cell_waiting) {
    // Padding still to come: the hyphen follows it, in front of the next text.
    buffer_byte(s_.fonts_on, qlx::kHardHyphen);
  } else {
    body_hyphen();
  }
  if (s_.rare.in_toc_entry || s_.rare.in_list_entry) {
    contents_prefix();
    pend_byte(qlx::kHardHyphen);
  }
}

// A hard hyphen in the body text, straight to the file.
void Writer::body_hyphen() {
  start_body_bytes();
  write_out(s_.fonts_on);
  put_byte(qlx::kHardHyphen);
  s_.column = static_cast<int16_t>(s_.column + 1);
}

void Writer::hard_space() {
  // Margins that are due must be out before the space, or they would come after a character they
  // should govern.
  if (s_.rare.margins_due) write_margins();
  route_on(qlx::kHardSpace);
}

void Writer::soft_page_break(const wpread::EventRecord& event) {
  if (s_.line_open) end_line(event);
  s_.page_start = true;
  route_on(qlx::kFormFeed);
  end_line(event);
  next_column();
}

void Writer::hard_page_break(const wpread::EventRecord& event) {
  s_.page_start = true;
  if (s_.line_open) {
    end_line(event);
  } else if (!s_.pending_lines.empty()) {
    flush_pending();
  }
  route_on(qlx::kFormFeed);
  route_on(qlx::kCtrlO);
  end_line(event);
  next_column();
}

}  // namespace qlxwrite
