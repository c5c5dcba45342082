// A stand-in for the game, for the demo install folder: one window with a
// night scene, so a click on "start the game" visibly starts something.

#include <gtk/gtk.h>

#include <numbers>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr double kGround = 280;

void fillRect(cairo_t* cairo, double x, double y, double width, double height, double red,
              double green, double blue) {
  cairo_set_source_rgb(cairo, red, green, blue);
  cairo_rectangle(cairo, x, y, width, height);
  cairo_fill(cairo);
}

// Centred text in the theme's font, which is what finds a Japanese face.
void drawText(GtkWidget* widget, cairo_t* cairo, const char* text, double y, int points) {
  PangoLayout* const layout = gtk_widget_create_pango_layout(widget, text);
  PangoFontDescription* const font = pango_font_description_new();
  pango_font_description_set_size(font, points * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  cairo_move_to(cairo, (kWidth - width) / 2.0, y);
  pango_cairo_show_layout(cairo, layout);
  g_object_unref(layout);
}

// The hero, in the blocky style of a sprite.
void drawHero(cairo_t* cairo, double x, double feet) {
  fillRect(cairo, x + 4, feet - 12, 6, 12, 0.25, 0.2, 0.35);   // left leg
  fillRect(cairo, x + 14, feet - 12, 6, 12, 0.25, 0.2, 0.35);  // right leg
  fillRect(cairo, x, feet - 32, 24, 20, 0.2, 0.35, 0.75);      // tunic
  fillRect(cairo, x + 3, feet - 50, 18, 18, 0.98, 0.84, 0.7);  // face
  fillRect(cairo, x + 1, feet - 54, 22, 8, 0.45, 0.25, 0.1);   // hair
  fillRect(cairo, x + 7, feet - 42, 3, 3, 0.1, 0.1, 0.1);      // eyes
  fillRect(cairo, x + 14, feet - 42, 3, 3, 0.1, 0.1, 0.1);
  fillRect(cairo, x + 26, feet - 44, 3, 30, 0.8, 0.8, 0.85);  // sword
}

gboolean onDraw(GtkWidget* widget, cairo_t* cairo, gpointer) {
  cairo_pattern_t* const sky = cairo_pattern_create_linear(0, 0, 0, kGround);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.02, 0.03, 0.12);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.15, 0.18, 0.4);
  cairo_set_source(cairo, sky);
  cairo_paint(cairo);

  // A few fixed stars, the same on every repaint.
  constexpr double kStars[][2] = {{40, 30},   {110, 70},  {170, 20}, {250, 55},
                                  {300, 110}, {420, 150}, {60, 130}, {210, 120}};
  for (const auto& star : kStars) fillRect(cairo, star[0], star[1], 2, 2, 1, 1, 0.9);

  // A crescent: a full moon with the sky painted back over one side.
  cairo_set_source_rgb(cairo, 1, 0.96, 0.75);
  cairo_arc(cairo, 390, 70, 30, 0, 2 * std::numbers::pi);
  cairo_fill(cairo);
  cairo_set_source(cairo, sky);
  cairo_arc(cairo, 376, 60, 26, 0, 2 * std::numbers::pi);
  cairo_fill(cairo);
  cairo_pattern_destroy(sky);

  fillRect(cairo, 0, kGround, kWidth, kHeight - kGround, 0.1, 0.22, 0.12);
  drawHero(cairo, 228, kGround + 10);

  cairo_set_source_rgb(cairo, 1, 1, 1);
  drawText(widget, cairo, "ゲーム本編はここから始まります", 150, 16);
  cairo_set_source_rgb(cairo, 0.85, 0.9, 0.85);
  drawText(widget, cairo, "（デモ用の仮のゲームです。閉じるボタンで終了）", 318, 10);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Velunara ― ゲーム本編");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* const scene = gtk_drawing_area_new();
  gtk_widget_set_size_request(scene, kWidth, kHeight);
  g_signal_connect(scene, "draw", G_CALLBACK(onDraw), nullptr);
  gtk_container_add(GTK_CONTAINER(window), scene);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
