// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app/w_authornumber_get.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/qt_text.h"
#include "app/svg_icon.h"
#include "app/w_authorpinyin_sele.h"
#include "data/guf_decode_file.h"
#include "engine/guf_get_zzh.h"
#include "ui_w_authornumber_get.h"
#include "util/text_utils.h"

namespace {

// The introduction in mle_2: four paragraphs, each indented by two ideographic spaces, joined by
// CR LF with nothing after the last.
constexpr char16_t introduction[] =
    u"　　在图书编目工作中，通用汉语著者号一直深受广大图书管理人员及读者的欢迎，这主要是因为该编制方法在书次号中相对科学，具有较强的规律性，便于检索使用。"
    u"\r\n"
    u"　　目前市场上获取著者号的规则主要有著者号查号法（以《通用汉语著者号码表》为基础）、四角号码法和拼音法等，但是最通用和最标准的还是通过查《通用汉语著者号码表》而得到的著者号，因为毕竟《通用汉语著者号码表》规则是专门为完善图书书次号的编制方法而定制的。"
    u"\r\n"
    u"　　但由于延续至今的著者号查号法有严格的编制规则，故使用上相对繁琐，编制效率不高。"
    u"\r\n"
    u"　　为此，我们特编制此系统，方便广大图书管理人员免费使用，以便节约时间做更重要的事情！";

// What mle_1 shows before the first request: who made the program, and that the shipped table is
// an open one whose numbers are not those of the printed table.
constexpr char16_t first_notice[] =
    u"　　本程序由 zzh 项目的开发者编写，以 MIT 许可证开源发布。输入著者姓名后按“获取著者号”或回车，"
    u"这里会逐行说明著者号是怎样得出的。\r\n"
    u"　　本系统自带的著者号码表是依据公开数据（Unicode Unihan 拼音）生成、沿用《通用汉语著者号码表》结构的开放表，"
    u"并不是印刷版的号码表，得出的号码与印刷版不同。";

constexpr char16_t container_file[] = u"wincon.dll";
constexpr char16_t decoded_file[] = u"temprundata.dll";
constexpr char16_t dictionary_file[] = u"chinaword.txt";

// Display form of the process text: every line indented by two ideographic spaces and ended by
// CR LF. Line feeds go through the placeholder U+001D first, because the line break that replaces
// them contains a line feed itself.
std::u16string display_process_text(const std::u16string& ls_msg) {
  const std::u16string ls_marked = zzh::uf_replace_str(ls_msg, u"\n", u"\u001D");
  return u"\u3000\u3000" + zzh::uf_replace_str(ls_marked, u"\u001D", u"\r\n\u3000\u3000");
}

// A modal box with one OK button; returns when the user has dismissed it. The boxes of the
// start-up have no parent: the window is not shown yet, and they centre on the screen.
void show_box(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  if (title.isEmpty()) {
    // Qt would fill an empty title bar with the program's name; a blank keeps it empty on screen
    // while the box's own title stays the empty text.
    box.winId();
    box.windowHandle()->setTitle(QStringLiteral(" "));
  }
  box.exec();
}

// CJK fonts on Linux set their lines further apart than the fonts the layout was drawn for. The
// introduction has no scroll bar, so its lines move closer together until the text fits.
void fit_without_scrolling(QTextEdit* edit) {
  QTextDocument* document = edit->document();
  document->setTextWidth(edit->contentsRect().width());
  for (int li_percent = 95; li_percent >= 75 && document->size().height() > edit->contentsRect().height();
       li_percent -= 5) {
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(li_percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
  }
}

// A label as tall as the layout allows may still be shorter than a line of its font (a CJK
// fallback font, say), which would cut off the underline of a link or mnemonic: such a label grows
// about its centre.
void fit_line_height(QLabel* label) {
  const int li_needed = label->sizeHint().height();
  if (li_needed <= label->height()) return;
  QRect area = label->geometry();
  area.adjust(0, -(li_needed - area.height()) / 2, 0, 0);
  area.setHeight(li_needed);
  label->setGeometry(area);
}

void centre_on_screen(QWidget* window) {
  if (const QScreen* screen = window->screen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace

w_authornumber_get::w_authornumber_get(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::w_authornumber_get>()) {
  ui->setupUi(this);
  // Title bar with system menu and minimise box, no maximise box; the size never changes.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(size());

  QPalette number_palette = ui->sle_2->palette();
  number_palette.setColor(QPalette::Base, QColor(192, 192, 192));
  ui->sle_2->setPalette(number_palette);
  // The copy button lies over the right end of the number field; keep the text clear of it.
  ui->sle_2->setTextMargins(0, 0, ui->pb_1->width(), 0);
  ui->pb_1->raise();
  ui->pb_1->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), svg_icon(copy_icon_resource)));

  // ln_1 over ln_2, grey over white: one etched separator.
  for (const auto& [line, colour] : {std::pair{ui->ln_1, QColor(128, 128, 128)}, std::pair{ui->ln_2, QColor(Qt::white)}}) {
    QPalette line_palette = line->palette();
    line_palette.setColor(QPalette::Window, colour);
    line->setPalette(line_palette);
  }

  for (QLabel* label : {ui->st_1, ui->st_2, ui->shl_1}) fit_line_height(label);
  ui->cb_1->setDefault(true);
  ui->mle_1->setPlainText(to_qstring(first_notice));
  ui->sle_1->installEventFilter(this);
  ui->sle_2->installEventFilter(this);

  connect(ui->cb_1, &QPushButton::clicked, this, &w_authornumber_get::compute);
  connect(ui->pb_1, &QToolButton::clicked, this, &w_authornumber_get::copy_number);
  connect(ui->shl_1, &QLabel::linkActivated, this, &w_authornumber_get::open_guide);
  // A QWidget window has no default button of its own: Enter anywhere in it presses cb_1.
  auto* enter = new QShortcut(this);
  enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  connect(enter, &QShortcut::activated, ui->cb_1, &QPushButton::click);
}

w_authornumber_get::~w_authornumber_get() = default;

bool w_authornumber_get::start() {
  if (!QFileInfo::exists(to_qstring(container_file))) {
    show_box(QMessageBox::Critical,
             QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(" - 无法找到组件"),
             QStringLiteral("没有找到wincon.dll，因此这个应用程序未能启动。重新安装程序可能会修复此问题。"));
    close();
    return false;
  }
  // From here on the decoded plain table must not outlive the start-up, whatever happens.
  const auto remove_decoded = qScopeGuard([] { QFile::remove(to_qstring(decoded_file)); });

  const zzh::warning_sink warn = [](const std::u16string& title, const std::u16string& text) {
    show_box(QMessageBox::Warning, to_qstring(title), to_qstring(text));
  };
  if (!zzh::guf_decode_file(container_file, decoded_file, false, warn))
    show_box(QMessageBox::Warning, QStringLiteral("警告"), QStringLiteral("本系统获取的著者号可能会不正常！"));

  // A missing or faulty file leaves its table empty; the row counts below tell the user.
  mlds_pyk = std::make_unique<zzh::reference_table>(zzh::d_chinaword());
  mlds_pyk->importfile(zzh::path_from_u16(dictionary_file));
  mlds_zzhmk = std::make_unique<zzh::reference_table>(zzh::dw_zzhmb_sele());
  mlds_zzhmk->importfile(zzh::path_from_u16(decoded_file));

  ui->mle_2->setPlainText(to_qstring(introduction));
  fit_without_scrolling(ui->mle_2);

  if (mlds_pyk->rowcount() < 1 || mlds_zzhmk->rowcount() < 1)
    show_box(QMessageBox::Information, QString(),
             QStringLiteral("汉字库遭到破坏，请重新安装本软件，否则产生著者号可能发生错误！"));

  centre_on_screen(this);
  show();
  ui->sle_1->setFocus(Qt::OtherFocusReason);
  return true;
}

void w_authornumber_get::closeEvent(QCloseEvent* event) {
  mlds_pyk.reset();
  mlds_zzhmk.reset();
  event->accept();
}

bool w_authornumber_get::eventFilter(QObject* watched, QEvent* event) {
  // Whichever way the name or number field gets the focus (Tab, mouse, mnemonic, after a request),
  // its whole text is selected. Deferred, because a mouse press places the cursor after FocusIn.
  if (event->type() == QEvent::FocusIn && (watched == ui->sle_1 || watched == ui->sle_2)) {
    QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
  }
  return QWidget::eventFilter(watched, event);
}

void w_authornumber_get::compute() {
  if (!mlds_pyk || !mlds_zzhmk) return;
  std::u16string ls_msg;
  const zzh::pinyin_chooser chooser = [this](const std::u16string& as_readings) {
    return w_authorpinyin_sele::choose(as_readings, this);
  };
  // The name goes to the engine exactly as typed: trimming and the empty name are its business.
  const std::u16string ls_zzh =
      zzh::guf_get_zzh(to_u16(ui->sle_1->text()), true, ls_msg, *mlds_zzhmk, *mlds_pyk, chooser);
  ui->sle_2->setText(to_qstring(ls_zzh));
  ui->mle_1->setPlainText(to_qstring(display_process_text(ls_msg)));
  // Ready for the next name: typing replaces the previous one.
  ui->sle_1->setFocus(Qt::OtherFocusReason);
  ui->sle_1->selectAll();
}

void w_authornumber_get::copy_number() { QGuiApplication::clipboard()->setText(ui->sle_2->text()); }

void w_authornumber_get::open_guide(const QString& as_link) {
  // The guide ships beside the program; the program has no web site of its own.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(as_link)));
}
