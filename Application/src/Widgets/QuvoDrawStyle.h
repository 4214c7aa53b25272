// Free drawing routines that give the toolkit's widgets their faces without
// FLTK box types: the grey button face, the light pop-up face and the blue
// spinner/combo face. Colours are 0xAARRGGBB (not FLTK's 0xRRGGBB00); the
// colour argument of the drawing routines is accepted for call compatibility
// and not used, the faces have fixed colours.
#pragma once

namespace widget {

namespace button_style {
unsigned int r(unsigned int c);
unsigned int g(unsigned int c);
unsigned int b(unsigned int c);
void set_color(unsigned int c);
void style_draw_client(int x, int y, int w, int h, unsigned int color);
void style_draw_frame(int x, int y, int w, int h, unsigned int color);
void style_draw_box(int x, int y, int w, int h, unsigned int color);
// Black column separators of a list face at x + xs[i].
void style_draw_line(int x, int y, int w, int h, int* xs, int n);
void style_draw_browser(int x, int y, int w, int h, unsigned int color, int* xs, int n);
}  // namespace button_style

namespace pop_widget_style {
unsigned int r(unsigned int c);
unsigned int g(unsigned int c);
unsigned int b(unsigned int c);
void set_color(unsigned int c);
void style_draw_client(int x, int y, int w, int h, unsigned int color);
void style_draw_frame(int x, int y, int w, int h, unsigned int color);
void style_draw_box(int x, int y, int w, int h, unsigned int color);
void style_draw_key_frame(int x, int y, int w, int h, unsigned int color);
void style_draw_brow_frame(int x, int y, int w, int h, unsigned int color);
}  // namespace pop_widget_style

namespace style_box {
unsigned int r(unsigned int c);
unsigned int g(unsigned int c);
unsigned int b(unsigned int c);
void set_color(unsigned int c);
void style_draw_client(int x, int y, int w, int h, unsigned int color);
void style_draw_frame(int x, int y, int w, int h, unsigned int color);
// The blue face is drawn without its frame.
void style_draw_box(int x, int y, int w, int h, unsigned int color);
}  // namespace style_box

}  // namespace widget
