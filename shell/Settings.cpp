/*
 * Keeps the program's settings in memory as texts and moves them between the ini file in the start
 * folder and the registry. One static table describes the settings, and a setting's number is the
 * index both of its row and of its value in the single static Store. Loading takes the ini value
 * over the default and lets the registry override it for rows with a registry name; saving tries
 * the registry first for those rows and falls back to the ini file. Setters change memory only, so
 * a change outlasts the run only after LoadOrSaveSettings has saved it.
 */
#include "shell/Settings.h"

#include "common/VlmFunctions.h"
#include "data/Data2.h"
#include "platform/sql/DbConnection.h"
#include "platform/system/IniFile.h"
#include "platform/system/Registry.h"
#include "shell/StartData.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <array>
#include <memory>

namespace {
// A row holds the setting, its control name, captions, the kind, the default as text, the options
// of a Choice split by "|", a registry value name or null, and a final flag. Rows must stand in
// the order of the enum, because Definition() takes the row at the setting's number. A Choice's
// default is an option's index counted from 0, so RadioGroup31 with "1" and "Да|Нет" starts at
// "Нет".
const SettingDef kDefs[] = {
    {Setting::Edit1, "Edit1", "Реквизиты", "Отчётные формы и госакты", "Наименование управления (отделения)",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::Edit50, "Edit50", "Реквизиты", "Отчётные формы и госакты", "Наименование отделения",
     SettingKind::Text, "Центр державного земельного кадастру", nullptr, nullptr, false},
    {Setting::Edit2, "Edit2", "Реквизиты", "Отчётные формы и госакты", "Наименование центра",
     SettingKind::Text, "Регіональний центр державного земельного кадастру", nullptr, nullptr, false},
    {Setting::Edit106, "Edit106", "Реквизиты", "Отчётные формы и госакты", "Наименование сокращённо",
     SettingKind::Text, "РЦ ДЗК", nullptr, nullptr, false},
    {Setting::Edit51, "Edit51", "Реквизиты", "Отчётные формы и госакты", "Наименование центра (какого ?)",
     SettingKind::Text, "Регіонального центру державного земельного кадастру", nullptr, nullptr, false},
    {Setting::Edit81, "Edit81", "Реквизиты", "Отчётные формы и госакты", "Наименование центра (каким ?)",
     SettingKind::Text, "Регіональним центром державного земельного кадастру", nullptr, nullptr, false},
    {Setting::Edit5, "Edit5", "Реквизиты", "Отчётные формы и госакты",
     "Эмблема центра (имя файла формата BMP)", SettingKind::Text, "Gerb.Bmp", nullptr, nullptr, false},
    {Setting::Edit3, "Edit3", "Реквизиты", "Отчётные формы и госакты", "Начальник центра (ФИО)",
     SettingKind::Text, "Петренко П.П.", nullptr, nullptr, false},
    {Setting::Edit15, "Edit15", "Реквизиты", "Отчётные формы и госакты", "Начальник центра (должность)",
     SettingKind::Text, "Директор", nullptr, nullptr, false},
    {Setting::Edit6, "Edit6", "Реквизиты", "Отчётные формы и госакты", "Начальник ТГВ (ФИО)",
     SettingKind::Text, "Коваленко К.К.", nullptr, nullptr, false},
    {Setting::Edit17, "Edit17", "Реквизиты", "Отчётные формы и госакты", "Начальник ТГВ (должность)",
     SettingKind::Text, "Нач.ТГВ", nullptr, nullptr, false},
    {Setting::Edit45, "Edit45", "Реквизиты", "Отчётные формы и госакты", "ГИП (ФИО)", SettingKind::Text,
     "Шевчук Ш.Ш.", nullptr, nullptr, false},
    {Setting::Edit46, "Edit46", "Реквизиты", "Отчётные формы и госакты", "ГИП (должность)", SettingKind::Text,
     "ГІП", nullptr, nullptr, false},
    {Setting::Edit47, "Edit47", "Реквизиты", "Отчётные формы и госакты", "Проверил (ФИО)", SettingKind::Text,
     "Бондаренко Б.Б.", nullptr, nullptr, false},
    {Setting::Edit48, "Edit48", "Реквизиты", "Отчётные формы и госакты", "Проверил (должность)",
     SettingKind::Text, "Перевірив", nullptr, nullptr, false},
    {Setting::Edit4, "Edit4", "Реквизиты", "Отчётные формы и госакты", "Город (титульный лист)",
     SettingKind::Text, "м. Київ", nullptr, nullptr, false},
    {Setting::Edit7, "Edit7", "Реквизиты", "Отчётные формы и госакты", "Юридический адрес центра",
     SettingKind::Text, "вул. Центральна, 1", nullptr, nullptr, false},
    {Setting::Edit104, "Edit104", "Реквизиты", "Отчётные формы и госакты", "Банковские реквизиты",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::Edit105, "Edit105", "Реквизиты", "Отчётные формы и госакты", "Контактная информация",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::RadioGroup15, "RadioGroup15", "Отчётные формы", "Отчётные формы и госакты",
     "Форма госакта для частной собственности", SettingKind::Choice, "0", "старая|с кадастровым №", nullptr,
     false},
    {Setting::rgFormBlankTerm, "rgFormBlankTerm", "Отчётные формы", "Отчётные формы и госакты",
     "Форма госакта для постоянного пользования", SettingKind::Choice, "1", "старая|с кадастровым №", nullptr,
     false},
    {Setting::Edit32, "Edit32", "Рисунок", "Отчётные формы и госакты",
     "Координатная сетка через условный промежуток", SettingKind::Text, "1", nullptr, nullptr, false},
    {Setting::RadioGroup7, "RadioGroup7", "Расчёты", "Отчётные формы и госакты",
     "Площадь против часовой стрелки", SettingKind::Choice, "1", "-|+", nullptr, false},
    {Setting::Edit78, "Edit78", "Расчёты", "Отчётные формы и госакты",
     "Округление секунд до знака после запятой", SettingKind::Text, "2", nullptr, nullptr, false},
    {Setting::CBShowNord, "CBShowNord", "Рисунок", "Отчётные формы и госакты",
     "Отображать указатель направления ориентирования рисунка", SettingKind::Flag, "0", nullptr, nullptr,
     false},
    {Setting::cbHideLine, "cbHideLine", "Рисунок", "Отчётные формы и госакты",
     "Для помеченной точки скрыть вычисленное расстояние", SettingKind::Flag, "1", nullptr, nullptr, false},
    {Setting::cbHideNumber, "cbHideNumber", "Рисунок", "Отчётные формы и госакты",
     "Для помеченной точки скрыть номер точки", SettingKind::Flag, "1", nullptr, nullptr, false},
    {Setting::RadioGroup31, "RadioGroup31", "Расчёты", "Отчётные формы и госакты",
     "Автоматический подсчёт экспликации агрогрупп и плана", SettingKind::Choice, "1", "Да|Нет", nullptr,
     false},
    {Setting::cbNewDataFormat, "cbNewDataFormat", "Отчётные формы", "Отчётные формы и госакты",
     "Новый формат базы слияния", SettingKind::Flag, "1", nullptr, nullptr, false},
    {Setting::cbEditWmfForWord, "cbEditWmfForWord", "Отчётные формы", "Отчётные формы и госакты",
     "Сжатие рисунка в формате Wmf перед экспортом в Word", SettingKind::Flag, "1", nullptr, nullptr, false},
    {Setting::RoundLength, "RoundLength", "Расчёты", "Отчётные формы и госакты",
     "Округление длинны линий до знака", SettingKind::Text, "2", nullptr, nullptr, false},
    {Setting::edFileName, "edFileName", "Отчётные формы", "Отчётные формы и госакты",
     "Наименование базы данных слияния", SettingKind::Text, "Vlm5.dbf", nullptr, nullptr, false},
    {Setting::edNameMapFile, "edNameMapFile", "Отчётные формы", "Отчётные формы и госакты",
     "Наименование плана для слияния с MS Word", SettingKind::Text, "Map.wmf", nullptr, nullptr, false},
    {Setting::Edit30, "Edit30", "Путь к служебным файлам", "Отчётные формы и госакты", "Каталог",
     SettingKind::Text, "C:\\Vlm\\", nullptr, "PathWorkFiles", false},
    {Setting::Edit35, "Edit35", "Расчёты", "Координаты", "Округление до знака", SettingKind::Text, "3",
     nullptr, nullptr, false},
    {Setting::Edit36, "Edit36", "Расчёты", "Площадь", "Округление до знака", SettingKind::Text, "2", nullptr,
     nullptr, false},
    {Setting::Edit38, "Edit38", "Расчёты", "Площадь", "Округление до знака, план", SettingKind::Text, "3",
     nullptr, nullptr, false},
    {Setting::Edit86, "Edit86", "Расчёты", "Площадь", "Округление до знака в гектарах", SettingKind::Text,
     "2", nullptr, nullptr, false},
    {Setting::Edit101, "Edit101", "Расчёты", "Площадь", "Округление экспликации до знака в кв.м.",
     SettingKind::Text, "2", nullptr, nullptr, false},
    {Setting::Edit102, "Edit102", "Расчёты", "Площадь", "Округление экспликации до знака в гектарах",
     SettingKind::Text, "5", nullptr, nullptr, false},
    {Setting::Edit108, "Edit108", "Расчёты", "Площадь", "Округление до знака в тисячах гектаров",
     SettingKind::Text, "4", nullptr, nullptr, false},
    {Setting::Edit60, "Edit60", "Расчёты", "Расчёты", "Ширина проектируемой дороги по умолчанию",
     SettingKind::Text, "4", nullptr, nullptr, false},
    {Setting::RadioGroup19, "RadioGroup19", "Расчёты", "Расчёты",
     "Автоматическое определение стороны смещения секущей линии", SettingKind::Choice, "1", "Да|Нет", nullptr,
     false},
    {Setting::cbAutoCreteNum, "cbAutoCreteNum", "Расчёты", "Расчёты",
     "Автосоздание серии и номера госакта и карточки", SettingKind::Flag, "1", nullptr, nullptr, false},
    {Setting::CBDuplexIKN, "CBDuplexIKN", "Расчёты", "Расчёты", "Проверять на совпадение кадастрового номера",
     SettingKind::Flag, "0", nullptr, nullptr, false},
    {Setting::cbAutoSetIKN, "cbAutoSetIKN", "Расчёты", "Расчёты",
     "Изменение кадастрового номера в базах связанных с участком", SettingKind::Flag, "1", nullptr, nullptr,
     false},
    {Setting::CheckBox2, "CheckBox2", "Прочее", "Формирование обменного файла кадастровой информации",
     "Автоматическое формирование блока угодий (при их отсутствии)", SettingKind::Flag, "1", nullptr, nullptr,
     false},
    {Setting::Edit85, "Edit85", "Прочее", "Формирование обменного файла кадастровой информации",
     "Код угодий по форме 6 зем (при отсутствии блока угодий)", SettingKind::Text, "05", nullptr, nullptr,
     false},
    {Setting::CheckBox1, "CheckBox1", "Прочее", "Формирование обменного файла кадастровой информации",
     "Экспорт агрогрупп для обменного файла", SettingKind::Flag, "0", nullptr, nullptr, false},
    {Setting::RadioGroup24, "RadioGroup24", "Прочее", "Формирование обменного файла кадастровой информации",
     "Экспорт описания границ для обменного файла", SettingKind::Choice, "1",
     "участков|квартала|произвольный", nullptr, false},
    {Setting::Edit103, "Edit103", "Прочее", "Формирование обменного файла кадастровой информации",
     "Описание произвольного смежества", SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::CBIn4ToDos, "CBIn4ToDos", "Прочее", "Формирование обменного файла кадастровой информации",
     "Конвертировать текст в DOS формат", SettingKind::Flag, "0", nullptr, nullptr, false},
    {Setting::cbIn4Separator, "cbIn4Separator", "Прочее",
     "Формирование обменного файла кадастровой информации", "Разделитель в наименовании файла",
     SettingKind::Flag, "0", nullptr, nullptr, false},
    {Setting::CheckBox3, "CheckBox3", "Прочее", "Формирование обменного файла кадастровой информации",
     "Индексировать денежную оценку земельных участков", SettingKind::Flag, "0", nullptr, nullptr, false},
    {Setting::CheckBox7, "CheckBox7", "Прочее", "Формирование обменного файла кадастровой информации",
     "Фирмировать в блоке Смежники направляющие стрелок", SettingKind::Flag, "0", nullptr, nullptr, false},
    {Setting::RadioGroup26, "RadioGroup26", "Рисунок", "Формирование изображения",
     "Отображение информации на рисунке земельного участка", SettingKind::Choice, "0",
     "вс. площадь|S = площадь, P = периметр", nullptr, false},
    {Setting::cbSeekControlPoint, "cbSeekControlPoint", "Рисунок", "Формирование изображения",
     "Автоматическое определение коэффициентов масштабирования", SettingKind::Flag, "1", nullptr, nullptr,
     false},
    {Setting::CBAutoSizeArea, "CBAutoSizeArea", "Рисунок", "Формирование изображения",
     "Автоматическое уменьшение размера площади при смещении", SettingKind::Flag, "1", nullptr, nullptr,
     false},
    {Setting::DBFontName, "DBFontName", "Рисунок", "Формирование изображения", "Шрифт", SettingKind::Text,
     "Arial Cyr", nullptr, nullptr, true},
    {Setting::DBFontSize, "DBFontSize", "Рисунок", "Формирование изображения", "Размер", SettingKind::Text,
     "6", nullptr, nullptr, true},
    {Setting::DBFontSizeOther, "DBFontSizeOther", "Рисунок", "Формирование изображения",
     "Размер площади прочих", SettingKind::Text, "7", nullptr, nullptr, true},
    {Setting::DBFontSizeLen, "DBFontSizeLen", "Рисунок", "Формирование изображения", "Размер расстояний",
     SettingKind::Text, "6", nullptr, nullptr, true},
    {Setting::DBFontSizeNum, "DBFontSizeNum", "Рисунок", "Формирование изображения", "Размер номеров точек",
     SettingKind::Text, "6", nullptr, nullptr, true},
    {Setting::DBFontSizeText, "DBFontSizeText", "Рисунок", "Формирование изображения",
     "Размер прочих обозначений", SettingKind::Text, "6", nullptr, nullptr, true},
    {Setting::rgShowNumbers, "rgShowNumbers", "Рисунок", "Формирование изображения",
     "Отображение номеров точек", SettingKind::Choice, "0", "внутри|снаружи", nullptr, false},
    {Setting::edLineColor, "edLineColor", "Рисунок", "Формирование изображения", "Цвет линий участка",
     SettingKind::Text, "0", nullptr, nullptr, false},
    {Setting::edTextColor, "edTextColor", "Рисунок", "Формирование изображения", "Цвет обозначений",
     SettingKind::Text, "0", nullptr, nullptr, false},
    {Setting::edLineWidth, "edLineWidth", "Рисунок", "Формирование изображения", "Толщина линий",
     SettingKind::Text, "1", nullptr, nullptr, false},
    {Setting::kdLineColor, "kdLineColor", "Рисунок", "Формирование изображения", "Цвет линий квартала",
     SettingKind::Text, "7124735", nullptr, nullptr, false},
    {Setting::kdLineWidth, "kdLineWidth", "Рисунок", "Формирование изображения", "Толщина линий квартала",
     SettingKind::Text, "1", nullptr, nullptr, false},
    {Setting::mkLineColor, "mkLineColor", "Рисунок", "Формирование изображения",
     "Цвет линий отмеченных участков", SettingKind::Text, "0", nullptr, nullptr, false},
    {Setting::mkLineWidth, "mkLineWidth", "Рисунок", "Формирование изображения",
     "Толщина линий отмеченных участков", SettingKind::Text, "1", nullptr, nullptr, false},
    {Setting::Edit89, "Edit89", "Рисунок", "Формирование изображения",
     "Коеффициент масштабирования изображения по горизонтали", SettingKind::Text, "1", nullptr,
     "ScaleHorizontal", false},
    {Setting::Edit90, "Edit90", "Рисунок", "Формирование изображения",
     "Коеффициент масштабирования изображения по вертикали", SettingKind::Text, "1", nullptr, "ScaleVertical",
     false},
    {Setting::Edit111, "Edit111", "Отчётные формы", "Рабочие файлы и каталоги", "Разработка по форме 6Зем",
     SettingKind::Text, "h6_35.xls", nullptr, nullptr, false},
    {Setting::Edit112, "Edit112", "Отчётные формы", "Рабочие файлы и каталоги", "Разработка по форме 2Зем",
     SettingKind::Text, "h2_35.xls", nullptr, nullptr, false},
    {Setting::Edit113, "Edit113", "Отчётные формы", "Рабочие файлы и каталоги",
     "Список собственников(пользователей)", SettingKind::Text, "h0_35.xls", nullptr, nullptr, false},
    {Setting::Edit80, "Edit80", "Путь к служебным файлам", "Рабочие файлы и каталоги",
     "Путь к базам общего назначения", SettingKind::Text, "C:\\Vlm\\Data\\", nullptr, "PathGlobalDatas",
     false},
    {Setting::Edit99, "Edit99", "Путь к служебным файлам", "Рабочие файлы и каталоги",
     "Путь к шаблонам документов", SettingKind::Text, "C:\\Vlm\\Doc\\", nullptr, "PathFormDocs", false},
    {Setting::cBoxAlliases, "cBoxAlliases", "Путь к служебным файлам", "Рабочие файлы и каталоги",
     "Аллиас доступа к общей базе VLM", SettingKind::Text, "", nullptr, "DBIAllias", true},
    {Setting::Edit68, "Edit68", "Путь к служебным файлам", "Архивирование", "Файлы с маской",
     SettingKind::Text, "*.Db *.Mb *.Px *.?g? *.ini", nullptr, nullptr, false},
    {Setting::Edit69, "Edit69", "Путь к служебным файлам", "Архивирование", "Каталог по умолчанию",
     SettingKind::Text, ".\\temp\\", nullptr, nullptr, false},
    {Setting::Edit65, "Edit65", "Путь к служебным файлам", "Архивирование", "Архиватор arj",
     SettingKind::Text, "C:\\Vlm\\arj.exe", nullptr, nullptr, false},
    {Setting::Edit66, "Edit66", "Путь к служебным файлам", "Архивирование", "Опции архивирования arj",
     SettingKind::Text, "a", nullptr, nullptr, false},
    {Setting::Edit67, "Edit67", "Путь к служебным файлам", "Архивирование", "Опции разархивирования arj",
     SettingKind::Text, "e -y", nullptr, nullptr, false},
    {Setting::Edit95, "Edit95", "Путь к служебным файлам", "Архивирование", "Архиватор rar",
     SettingKind::Text, "C:\\Vlm\\rar.exe", nullptr, nullptr, false},
    {Setting::Edit96, "Edit96", "Путь к служебным файлам", "Архивирование", "Опции архивирования rar",
     SettingKind::Text, "a", nullptr, nullptr, false},
    {Setting::Edit97, "Edit97", "Путь к служебным файлам", "Архивирование", "Опции разархивирования rar",
     SettingKind::Text, "e -y", nullptr, nullptr, false},
    {Setting::Edit92, "Edit92", "Путь к служебным файлам", "Архивирование", "Архиватор zip",
     SettingKind::Text, "C:\\Vlm\\pkzip.exe", nullptr, nullptr, false},
    {Setting::Edit98, "Edit98", "Путь к служебным файлам", "Архивирование", "Разархиватор zip",
     SettingKind::Text, "C:\\Vlm\\pkunzip.exe", nullptr, nullptr, false},
    {Setting::Edit93, "Edit93", "Путь к служебным файлам", "Архивирование", "Опции архивирования zip",
     SettingKind::Text, "-a", nullptr, nullptr, false},
    {Setting::Edit94, "Edit94", "Путь к служебным файлам", "Архивирование", "Опции разархивирования zip",
     SettingKind::Text, "-e -o -d", nullptr, nullptr, false},
    {Setting::Edit70, "Edit70", "Отчётные формы", "Регистрация", "Полевые работы выполнялись приборами",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::Edit71, "Edit71", "Отчётные формы", "Регистрация", "Технически опробованных (проверенных)",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::Edit72, "Edit72", "Отчётные формы", "Регистрация",
     "Методы камеральной обработки полевых измерений", SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::Edit73, "Edit73", "Отчётные формы", "Регистрация", "Точность выходной продукции",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::Edit18, "Edit18", "Путь к служебным файлам", "Перемещение данных", "Cписок из папки",
     SettingKind::Text, "", nullptr, nullptr, false},
    {Setting::RadioGroup4, "RadioGroup4", "Прочее", "Экспорт данных в ArcView",
     "Преобразовывать координаты при X или Y", SettingKind::Choice, "1", "Да|Нет", nullptr, false},
    {Setting::RadioGroup13, "RadioGroup13", "Прочее", "Импорт координат", "Импорт из Mapinfo",
     SettingKind::Choice, "0", "XY|YX", nullptr, false},
    {Setting::RadioGroup16, "RadioGroup16", "Прочее", "Прочее",
     "Отображать в главном окне кнопку закрытия программы", SettingKind::Choice, "0", "Да|Нет", nullptr,
     false},
    {Setting::Edit19, "Edit19", "Расчёты", "Денежная оценка", "Коэф.индексации", SettingKind::Text, "2,465",
     nullptr, nullptr, false},
    {Setting::Edit40, "Edit40", "Расчёты", "Денежная оценка", "индексация на дату", SettingKind::Text,
     "01.01.2005", nullptr, nullptr, false},
    {Setting::edInfoWeb1, "edInfoWeb1", "Прочее", "Информационное окно", "Адрес сайта 1", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoWeb2, "edInfoWeb2", "Прочее", "Информационное окно", "Адрес сайта 2", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoWeb3, "edInfoWeb3", "Прочее", "Информационное окно", "Адрес сайта 3", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoWeb4, "edInfoWeb4", "Прочее", "Информационное окно", "Адрес сайта 4", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoWeb5, "edInfoWeb5", "Прочее", "Информационное окно", "Адрес сайта 5", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoWeb6, "edInfoWeb6", "Прочее", "Информационное окно", "Адрес сайта 6", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoMail1, "edInfoMail1", "Прочее", "Информационное окно", "Адрес почты 1", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoName1, "edInfoName1", "Прочее", "Информационное окно", "Адресат 1", SettingKind::Text, "",
     nullptr, nullptr, false},
    {Setting::edInfoMail2, "edInfoMail2", "Прочее", "Информационное окно", "Адрес почты 2", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoName2, "edInfoName2", "Прочее", "Информационное окно", "Адресат 2", SettingKind::Text, "",
     nullptr, nullptr, false},
    {Setting::edInfoMail3, "edInfoMail3", "Прочее", "Информационное окно", "Адрес почты 3", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoName3, "edInfoName3", "Прочее", "Информационное окно", "Адресат 3", SettingKind::Text, "",
     nullptr, nullptr, false},
    {Setting::edInfoMail4, "edInfoMail4", "Прочее", "Информационное окно", "Адрес почты 4", SettingKind::Text,
     "", nullptr, nullptr, false},
    {Setting::edInfoName4, "edInfoName4", "Прочее", "Информационное окно", "Адресат 4", SettingKind::Text, "",
     nullptr, nullptr, false},
    {Setting::edOblastCode, "edOblastCode", "Прочее", "Регистрация", "Код области", SettingKind::Text, "35",
     nullptr, nullptr, false},
};
// This checks the number of rows, not their order: two swapped rows still compile, and
// Definition() would then return the wrong row for both.
static_assert(std::size(kDefs) == size_t(Setting::Count), "one definition per setting");

// Registry value under the product key; saveAll writes "1" to it when the prompt is wanted and "0"
// for automatic login.
const QString kLoginPrompt = QStringLiteral("MSSQLLoginPrompt");

// The one in-memory state behind the Settings functions. It starts with the table's defaults, so a
// read before the first load gives the default.
struct Store {
    // Indexed by the setting's number, whatever its kind: a Flag is held as "1" or "0" and a
    // Choice as the decimal text of its index.
    std::array<QString, size_t(Setting::Count)> values;
    // Has no row in the table, so loading, saving and resetting each treat it separately.
    bool autoLogin = true;
    // Null until File() or a load with mode 0 creates it. References handed out by File() die with
    // this object.
    std::unique_ptr<IniFile> file;

    Store() { resetValues(); }
    void resetValues() {
        // Places each value by its id and not by row position, so this loop doesn't depend on the
        // order of the table.
        for (const SettingDef& d : kDefs)
            values[size_t(d.id)] = d.Default();
        autoLogin = true;
    }
};

Store& store() {
    static Store s;
    return s;
}

// Brings an index into the range from -1, which selects no option, to the last option. With the
// three options of RadioGroup24, 7 becomes 2, -5 becomes -1 and 1 stays. A row without options has
// count 0, so every index ends as -1.
int clampChoice(const SettingDef& d, int index) {
    const int count = int(d.Items().size());
    if (index < -1)
        return -1;
    return index >= count ? count - 1 : index;
}

// Refills the whole Store from the ini file and the registry; changes made in memory and not yet
// saved are lost.
void loadAll(IniFile& ini) {
    Store& s = store();
    for (const SettingDef& d : kDefs) {
        QString value;
        switch (d.kind) {
        case SettingKind::Text:
            value = ini.ReadString(d.Section(), d.Key(), d.Default());
            break;
        case SettingKind::Flag:
            // Whatever the file holds, the Store gets exactly "1" or "0", the form that Flag() and
            // saveAll test for.
            value = ini.ReadBool(d.Section(), d.Key(), d.Default() == QLatin1String("1"))
                        ? QStringLiteral("1")
                        : QStringLiteral("0");
            break;
        case SettingKind::Choice:
            // An index beyond the options is corrected here: 5 for the two options of RadioGroup13
            // loads as 1.
            value =
                QString::number(clampChoice(d, ini.ReadInteger(d.Section(), d.Key(), d.Default().toInt())));
            break;
        }
        // The registry wins whenever the product key can be opened.
        if (d.registry)
            value =
                VlmFunctions::RegReadString(RegRoot::LocalMachine, RegKeys::Product, d.RegistryName(), value);
        // A size of 6 loads as 8, whether it comes from the ini file or from the default. The
        // table's default itself stays "6", so after Reset() the value is 6 until the next load.
        if (d.id == Setting::DBFontSize && value == QLatin1String("6"))
            value = QStringLiteral("8");
        s.values[size_t(d.id)] = value;
    }
    // The check box shows what the next start will do.
    s.autoLogin = !TDM2::LoginPromptWanted();
}

// Writes registry rows to the registry, or to the ini file when that fails, and the other rows to
// the ini file by kind. The Store is read through a const reference, so a text cleaned on its way
// out keeps its entered form in memory until the next load.
void saveAll(IniFile& ini) {
    // Declared ahead of the loop so that it lives until the function returns and spans all the ini
    // writes, the registry fallbacks included.
    IniFile::Batch batch(ini);
    const Store& s = store();
    for (const SettingDef& d : kDefs) {
        const QString& value = s.values[size_t(d.id)];
        // The rows with a registry name are all of kind Text, so they can be written as plain
        // strings. A Choice given a registry name would skip the clamping too, because in loadAll
        // the registry text replaces the clamped one.
        if (d.registry) {
            QString v = value;
            // The horizontal and vertical picture scales are normalised as numbers first; the
            // registry and the ini fallback both get the normalised text.
            if (d.id == Setting::Edit89 || d.id == Setting::Edit90)
                v = VlmFunctions::NormalizeNumberText(value, 1);
            // The ini file is touched only when the registry write fails. loadAll reads the ini
            // value first and hands it to the registry read as the fallback, which is the way back
            // for a value saved here.
            if (!VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, d.RegistryName(), v))
                ini.WriteString(d.Section(), d.Key(), v);
            // Without this the row would also go through the switch and reach the ini file as
            // well, without the normalising.
            continue;
        }
        switch (d.kind) {
        case SettingKind::Text:
            // RoundLength, the number of decimals for line lengths, is reduced by DigitsOnly
            // before it is written; other texts go out as they are.
            ini.WriteString(d.Section(), d.Key(),
                            d.id == Setting::RoundLength ? VlmFunctions::DigitsOnly(value) : value);
            break;
        case SettingKind::Flag:
            ini.WriteBool(d.Section(), d.Key(), value == QLatin1String("1"));
            break;
        case SettingKind::Choice:
            // A text that is no number converts to 0 and so saves as the first option. An index of
            // -1 is written as it is and passes the clamping on the next load.
            ini.WriteInteger(d.Section(), d.Key(), value.toInt());
            break;
        }
    }
    // Outside the loop because this option has no row. Its meaning is turned round: automatic
    // login is stored as "0" for the prompt, matching loadAll, which sets autoLogin to the
    // opposite of LoginPromptWanted().
    VlmFunctions::RegWriteString(RegRoot::LocalMachine, RegKeys::Product, kLoginPrompt,
                                 s.autoLogin ? QStringLiteral("0") : QStringLiteral("1"));
}
} // namespace

// Keeps the options in their written order, so a place in the list is the index the setting
// stores: in "участков|квартала|произвольный" the value 1 means "квартала". Null gives an empty
// list, which clampChoice treats as no options.
QStringList SettingDef::Items() const {
    return items ? QString::fromUtf8(items).split(QLatin1Char('|')) : QStringList();
}

namespace Settings {
std::span<const SettingDef> Definitions() {
    return kDefs;
}

// Goes by position, without a search or a range check: the table must be in enum order and the id
// below Setting::Count.
const SettingDef& Definition(Setting id) {
    return kDefs[size_t(id)];
}

// Compares the control's name exactly, letter case included. The result points into the static
// table, so it stays valid and must not be freed; a name without a row gives null, which the
// caller must test for.
const SettingDef* FindDefinition(const QString& control) {
    for (const SettingDef& d : kDefs)
        if (d.Control() == control)
            return &d;
    return nullptr;
}

// Works for every kind, since all values are held as texts. The id is used as an index without a
// check, here and in the other getters and setters, so it must be below Setting::Count.
QString Text(Setting id) {
    return store().values[size_t(id)];
}
// Only the exact text "1" is true; "01" or "true" stored through SetText reads as false.
bool Flag(Setting id) {
    return store().values[size_t(id)] == QLatin1String("1");
}
// Can be -1, so test the result before using it as an index into Items().
int Choice(Setting id) {
    return store().values[size_t(id)].toInt();
}

// Stores the text unchecked, whatever the kind. Use SetChoice for a Choice, as it clamps the index
// and saveAll doesn't.
void SetText(Setting id, const QString& value) {
    store().values[size_t(id)] = value;
}
void SetFlag(Setting id, bool value) {
    store().values[size_t(id)] = value ? QStringLiteral("1") : QStringLiteral("0");
}
// The options in the setting's own row set the limit: index 4 for rgShowNumbers, which has two, is
// stored as 1. For a setting without options every index is stored as -1.
void SetChoice(Setting id, int index) {
    store().values[size_t(id)] = QString::number(clampChoice(Definition(id), index));
}

// Maps a precision class from 1 to 8 to the setting holding its number of decimals: class 1 gives
// Edit35 for coordinates, class 4 Edit86 for areas in hectares and class 8 RoundLength. Any other
// class gives Setting::Count, which is no setting; test for it before calling Text(), where it
// would index past the array.
Setting DecimalsSetting(int precisionClass) {
    // The position is the class number less 1, so entries can't be reordered, and a new one also
    // needs the limit 8 below raised.
    static const Setting byClass[] = {Setting::Edit35,  Setting::Edit36,     Setting::Edit38,
                                      Setting::Edit86,  Setting::Edit101,    Setting::Edit102,
                                      Setting::Edit108, Setting::RoundLength};
    return precisionClass >= 1 && precisionClass <= 8 ? byClass[precisionClass - 1] : Setting::Count;
}

// Finds the settings file in the start folder whatever the case of its name, since a file system
// may tell "Vlm.ini" from "VLM.INI". A file already there keeps its own spelling, so no second one
// appears beside it. When there is none, the path ends in "VLM.INI" although no such file exists
// yet.
QString FileName() {
    const QString folder = StartData().StartPath;
    const QString name = QStringLiteral("VLM.INI");
    // Hidden files are listed too, so a hidden settings file isn't taken for a missing one.
    const QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : found)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(f);
    return QDir(folder).filePath(name);
}

// Only looks; unlike File(), it doesn't create the object.
bool IsFileOpen() {
    return store().file != nullptr;
}

// Opens the file on first need and then returns the same object, so a start folder changed later
// goes unnoticed until a mode 0 load or Reset(). Don't keep the reference across either of them,
// as both destroy the object.
IniFile& File() {
    Store& s = store();
    if (!s.file)
        s.file = std::make_unique<IniFile>(FileName());
    return *s.file;
}

// Mode 0 opens the file afresh and loads, mode 2 loads again through the object already open, and
// every other value, such as 1, saves, replacing stored settings with those in memory.
void LoadOrSaveSettings(int mode) {
    Store& s = store();
    if (mode == 0)
        s.file = std::make_unique<IniFile>(FileName());
    // File() creates the object when there is none, so reloading and saving don't need an earlier
    // call with mode 0.
    if (mode == 0 || mode == 2)
        loadAll(File());
    else
        saveAll(File());
}

bool AutoLogin() {
    return store().autoLogin;
}
// Reaches the registry only with the next save.
void SetAutoLogin(bool value) {
    store().autoLogin = value;
}

// Unlike the setters, this writes straight to the registry, under the current user's root and not
// the machine's, and leaves the Store untouched.
void SaveConnection(const QString& server, const QString& login) {
    // With either one empty nothing is written, so the stored server isn't paired with a login
    // from another connection.
    if (server.isEmpty() || login.isEmpty())
        return;
    // A password is never written to the settings in the clear.
    ConnectionTarget::refusePassword(server);
    // Both writes come after the password check, so when that throws neither value has been
    // stored.
    VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("LastUser"), login);
    VlmFunctions::RegWriteString(RegRoot::CurrentUser, RegKeys::Odbc, QStringLiteral("Server"), server);
}

// Goes back to the state before the first load: the table's defaults, automatic login on and no
// open file. A save right after it would write the defaults over the stored settings, so load
// first.
void Reset() {
    store().resetValues();
    store().file.reset();
}
} // namespace Settings
