<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>kv::FormatAdvice</name>
    <message>
        <source>The JPG-format is specially suited to save True-Color graphics or graphics with 256 shades of gray. You should select &quot;8 bit (256 colors), Gray 256&quot; or 24 bit (True Color)&quot; on the &quot;Result&quot;-page to achieve best quality. You should use another format, e.g. BMP or PNG, to save graphics with special palettes.<byte value="xd"/><byte value="xd"/>Save anyway?</source>
        <translation>Das JPG-Format eignet sich besonders für die Speicherung von True-Color Grafiken oder Grafiken mit 256 Graustufen. Um eine maximale Qualität zu erhalten sollten Sie daher auf der &quot;Ergebnis&quot;-Seite &quot;8 Bit (256 Farben), Grau 256&quot; bzw. &quot;24 Bit (True Color)&quot; wählen. Für die Speicherung von Grafiken mit bestimmten Paletten benutzen Sie besser ein anderes Dateiformat, z.B. BMP oder PNG.<byte value="xd"/><byte value="xd"/>Trotzdem speichern?</translation>
    </message>
    <message>
        <source>The PPM-format is specially suited to save True-Color graphics. You should select 24 bit (True Color)&quot; on the &quot;Result&quot;-page to achieve best quality. You should use another format, e.g. BMP or PNG, to save graphics with special palettes.<byte value="xd"/><byte value="xd"/>Save anyway?</source>
        <translation>Das PPM-Format eignet sich besonders für die Speicherung von True-Color Grafiken. Um eine maximale Qualität zu erhalten sollten Sie daher auf der &quot;Ergebnis&quot;-Seite &quot;24 Bit (True Color)&quot; wählen. Für die Speicherung von Grafiken mit bestimmten Paletten benutzen Sie besser ein anderes Dateiformat, z.B. BMP oder PNG.<byte value="xd"/><byte value="xd"/>Trotzdem speichern?</translation>
    </message>
    <message>
        <source>The PGM-format is specially suited to save graphics with 256 shades of gray. You should select &quot;8 bit (256 colors), Gray 256&quot; on the &quot;Result&quot;-page to achieve best quality. You should use another format to save graphics with special palettes or True-Color graphics.<byte value="xd"/><byte value="xd"/>Save anyway?</source>
        <translation>Das PGM-Format eignet sich besonders für die Speicherung von Grafiken mit 256 Graustufen. Um eine maximale Qualität zu erhalten sollten Sie daher auf der &quot;Ergebnis&quot;-Seite &quot;8 Bit (256 Farben), Grau 256&quot; wählen. Für die Speicherung von True-Color Grafiken oder Grafiken mit bestimmten Paletten benutzen Sie besser ein anderes Dateiformat.<byte value="xd"/><byte value="xd"/>Trotzdem speichern?</translation>
    </message>
    <message>
        <source>The PBM-format is specially suited to save Black&amp;&amp;White graphics.<byte value="xd"/><byte value="xd"/>Save anyway?</source>
        <translation>Das PBM-Format eignet sich besonders für die Speicherung von Schwarz-Weiß Grafiken.<byte value="xd"/><byte value="xd"/>Trotzdem speichern?</translation>
    </message>
    <message>
        <source>The GIF-format can hold at most 256 colors: a True-Color graphic is reduced to 256 colors when it is saved. You should select &quot;8 bit (256 colors)&quot; on the &quot;Result&quot;-page to choose the palette yourself, or use another format, e.g. PNG, to save True-Color graphics.<byte value="xd"/><byte value="xd"/>Save anyway?</source>
        <translation>Das GIF-Format kann höchstens 256 Farben speichern: Eine True-Color Grafik wird beim Speichern auf 256 Farben reduziert. Wählen Sie auf der &quot;Ergebnis&quot;-Seite &quot;8 Bit (256 Farben)&quot;, um die Palette selbst zu bestimmen, oder benutzen Sie für True-Color Grafiken ein anderes Dateiformat, z.B. PNG.<byte value="xd"/><byte value="xd"/>Trotzdem speichern?</translation>
    </message>
</context>
<context>
    <name>kv::TKVFramePage</name>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
</context>
<context>
    <name>kv::TKVHEIFPage</name>
    <message>
        <source>AVIF/HEIC file formats</source>
        <translation>AVIF/HEIC-Dateiformate</translation>
    </message>
    <message>
        <source>AVIF quality (0...100)</source>
        <translation>AVIF-Qualität (0...100)</translation>
    </message>
    <message>
        <source>HEIC quality (0...100)</source>
        <translation>HEIC-Qualität (0...100)</translation>
    </message>
</context>
<context>
    <name>kv::TKVHelpWindow</name>
    <message>
        <source>Korvala Help</source>
        <translation>Korvala-Hilfe</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
</context>
<context>
    <name>kv::TKVJPEGPage</name>
    <message>
        <source>JPEG file format</source>
        <translation>JPEG-Dateiformat</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Integer, fast</source>
        <translation>Integer, schnell</translation>
    </message>
    <message>
        <source>Integer, precise</source>
        <translation>Integer, genau</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Fließkomma</translation>
    </message>
    <message>
        <source>Quality (0...100)</source>
        <translation>Qualität (0...100)</translation>
    </message>
    <message>
        <source>Test...</source>
        <translation>Testen...</translation>
    </message>
    <message>
        <source>Writing test-file!</source>
        <translation>Schreibe Test-Datei!</translation>
    </message>
    <message>
        <source>Reading test-file!</source>
        <translation>Lese Test-Datei!</translation>
    </message>
    <message>
        <source>Test of JPEG-settings</source>
        <translation>Test der JPEG-Einstellungen</translation>
    </message>
    <message>
        <source> sec.</source>
        <translation> Sek.</translation>
    </message>
    <message>
        <source>Write: </source>
        <translation>Schreiben: </translation>
    </message>
    <message>
        <source>Read: </source>
        <translation>Lesen: </translation>
    </message>
    <message>
        <source>File-size: </source>
        <translation>Datei-Größe: </translation>
    </message>
</context>
<context>
    <name>kv::TKVLanguagePage</name>
    <message>
        <source>Language/Sprache</source>
        <translation>Sprache/Language</translation>
    </message>
    <message>
        <source>English/Englisch</source>
        <translation>Englisch/English</translation>
    </message>
    <message>
        <source>German/Deutsch</source>
        <translation>Deutsch/German</translation>
    </message>
</context>
<context>
    <name>kv::TKVMainForm</name>
    <message>
        <source>O&amp;pen file...</source>
        <translation>Datei &amp;öffnen...</translation>
    </message>
    <message>
        <source>Load from &amp;clipboard</source>
        <translation>Aus &amp;Zwischenablage laden</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Copy to &amp;clipboard</source>
        <translation>In &amp;Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open source...</source>
        <translation>&amp;Quelle öffnen...</translation>
    </message>
    <message>
        <source>&amp;Save result as...</source>
        <translation>&amp;Ergebnis speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Load palette...</source>
        <translation>&amp;Palette laden...</translation>
    </message>
    <message>
        <source>&amp;Print source...</source>
        <translation>Quelle &amp;drucken...</translation>
    </message>
    <message>
        <source>P&amp;rint result...</source>
        <translation>Ergebnis d&amp;rucken...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Copy result</source>
        <translation>Ergebnis &amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste as source</source>
        <translation>Als Quelle &amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Optionen...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Loading picture...</source>
        <translation>Bild wird geladen...</translation>
    </message>
    <message>
        <source>Load individual palette</source>
        <translation>Individuelle Palette laden</translation>
    </message>
    <message>
        <source>No Palette!</source>
        <translation>Keine Palette!</translation>
    </message>
    <message>
        <source>The help pages are not installed.</source>
        <translation>Die Hilfe ist nicht installiert.</translation>
    </message>
    <message>
        <source>Size: %1 × %2 pixels, %3</source>
        <translation>Größe: %1 × %2 Pixel, %3</translation>
    </message>
    <message>
        <source>%1 M</source>
        <translation>%1 Mio.</translation>
    </message>
    <message>
        <source>Colour depth: %1 bit, %2 colours</source>
        <translation>Farbtiefe: %1 Bit, %2 Farben</translation>
    </message>
    <message>
        <source>Colour depth: %1 bit, palette of %2 colours</source>
        <translation>Farbtiefe: %1 Bit, Palette mit %2 Farben</translation>
    </message>
    <message>
        <source>The result shown is the previous one.</source>
        <translation>Das angezeigte Ergebnis ist das vorherige.</translation>
    </message>
    <message>
        <source>V&amp;iew</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Fit to &amp;window</source>
        <translation>In Fenster &amp;einpassen</translation>
    </message>
    <message>
        <source>&amp;Actual pixels (100 %)</source>
        <translation>&amp;Originalgröße (100 %)</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>&amp;Vergrößern</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>&amp;Next page</source>
        <translation>&amp;Nächste Seite</translation>
    </message>
    <message>
        <source>&amp;Previous page</source>
        <translation>Vo&amp;rherige Seite</translation>
    </message>
    <message>
        <source>%1 (result)</source>
        <extracomment>The document name of a printed result; %1 is the source&apos;s file name.</extracomment>
        <translation>%1 (Ergebnis)</translation>
    </message>
    <message>
        <source>, CMYK JPEG</source>
        <translation>, CMYK-JPEG</translation>
    </message>
</context>
<context>
    <name>kv::TKVMemoryPage</name>
    <message>
        <source>Memory warning</source>
        <translation>Speicher-Warnung</translation>
    </message>
    <message>
        <source>Display warning if the memory needed for a calculation is probably more than:</source>
        <translation>Warnung anzeigen, wenn der Speicherbedarf für eine Berechnung voraussichtlich größer ist als:</translation>
    </message>
</context>
<context>
    <name>kv::TKVOptimizedPalettePage</name>
    <message>
        <source>Optimized palette</source>
        <translation>Optimierte Palette</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Include 16 system colours</source>
        <translation>16 Systemfarben einbeziehen</translation>
    </message>
    <message>
        <source>Refine the palette (slower, truer colours)</source>
        <translation>Palette verfeinern (langsamer, farbgetreuer)</translation>
    </message>
</context>
<context>
    <name>kv::TKVOptionsForm</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbruch</translation>
    </message>
</context>
<context>
    <name>kv::TKVPNGPage</name>
    <message>
        <source>PNG file format</source>
        <translation>PNG-Dateiformat</translation>
    </message>
    <message>
        <source>Gamma correction on read</source>
        <translation>Gamma-Korrektur beim Lesen</translation>
    </message>
    <message>
        <source>Write gamma to file</source>
        <translation>Gamma-Wert in Datei schreiben</translation>
    </message>
    <message>
        <source>Screen gamma:</source>
        <translation>Bidschirm-Gamma:</translation>
    </message>
</context>
<context>
    <name>kv::TKVPXMPage</name>
    <message>
        <source>PBM, PGM, PPM file formats</source>
        <translation>PBM, PGM, PPM-Dateiformate</translation>
    </message>
    <message>
        <source>Write binary files</source>
        <translation>Binäre Dateien schreiben</translation>
    </message>
    <message>
        <source>Write ASCII files</source>
        <translation>ASCII Dateien schreiben</translation>
    </message>
</context>
<context>
    <name>kv::TKVPhotoPage</name>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Turn photos upright on load</source>
        <translation>Fotos beim Laden aufrichten</translation>
    </message>
    <message>
        <source>Keep camera data and color profile (JPEG, PNG, WebP, AVIF, HEIC)</source>
        <translation>Kameradaten und Farbprofil behalten (JPEG, PNG, WebP, AVIF, HEIC)</translation>
    </message>
</context>
<context>
    <name>kv::TKVResultControls</name>
    <message>
        <source>Black&amp;White</source>
        <translation>Schwarz-Weiß</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Individual</source>
        <translation>Individuell</translation>
    </message>
    <message>
        <source>Optimized</source>
        <translation>Optimiert</translation>
    </message>
    <message>
        <source>Gray 4</source>
        <translation>Grau 4</translation>
    </message>
    <message>
        <source>Gray 16</source>
        <translation>Grau 16</translation>
    </message>
    <message>
        <source>System Gray 4</source>
        <translation>System Grau 4</translation>
    </message>
    <message>
        <source>System 16</source>
        <translation>System 16</translation>
    </message>
    <message>
        <source>Gray 236</source>
        <translation>Grau 236</translation>
    </message>
    <message>
        <source>Gray 256</source>
        <translation>Grau 256</translation>
    </message>
    <message>
        <source>Special 125</source>
        <translation>Spezial 125</translation>
    </message>
    <message>
        <source>Special 216 (CLUT)</source>
        <translation>Spezial 216 (CLUT)</translation>
    </message>
    <message>
        <source>Special 252</source>
        <translation>Spezial 252</translation>
    </message>
    <message>
        <source>&amp;Width:</source>
        <translation>Br&amp;eite:</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Hei&amp;ght:</source>
        <translation>H&amp;öhe:</translation>
    </message>
    <message>
        <source>&amp;Keep aspect-ratio</source>
        <translation>&amp;Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source>&amp;1 bit (2 colors)</source>
        <translation>&amp;1 Bit (2 Farben)</translation>
    </message>
    <message>
        <source>&amp;4 bit (16 colors)</source>
        <translation>&amp;4 Bit (16 Farben)</translation>
    </message>
    <message>
        <source>&amp;8 bit (256 colors)</source>
        <translation>&amp;8 Bit (256 Farben)</translation>
    </message>
    <message>
        <source>&amp;24 bit (True Color)</source>
        <translation>&amp;24 Bit (True Color)</translation>
    </message>
    <message>
        <source>RG&amp;B-weighting</source>
        <translation>RGB-&amp;Wichtung</translation>
    </message>
    <message>
        <source>&amp;Dithering</source>
        <translation>Di&amp;thering</translation>
    </message>
    <message>
        <source>Precision</source>
        <translation>Genauigkeit</translation>
    </message>
    <message>
        <source>&amp;precise</source>
        <translation>&amp;genau</translation>
    </message>
    <message>
        <source>fas&amp;t</source>
        <translation>schne&amp;ll</translation>
    </message>
    <message>
        <source>&amp;Sharpen</source>
        <translation>Schär&amp;fen</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>&amp;none</source>
        <translation>&amp;keinen</translation>
    </message>
    <message>
        <source>re&amp;ctangle</source>
        <translation>rechte&amp;ckig</translation>
    </message>
    <message>
        <source>o&amp;val</source>
        <translation>o&amp;val</translation>
    </message>
    <message>
        <source>Interference</source>
        <translation>Interferenz</translation>
    </message>
    <message>
        <source>&amp;minimize</source>
        <translation>&amp;minimieren</translation>
    </message>
    <message>
        <source>width of the result in percent of the source</source>
        <translation>prozentuale Breite der Ergebnisbitmap auf die Quellbitmap bezogen</translation>
    </message>
</context>
<context>
    <name>kv::TKVSavePage</name>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Suggest filename of source graphic</source>
        <translation>Dateinamen der Quell-Grafik vorschlagen</translation>
    </message>
    <message>
        <source>Suggest directory of source graphic</source>
        <translation>Verzeichnis der Quell-Grafik vorschlagen</translation>
    </message>
</context>
<context>
    <name>kv::TKVSearchPalettePage</name>
    <message>
        <source>Search in unknown palettes</source>
        <translation>Suche in unbekannten Paletten</translation>
    </message>
    <message>
        <source>Precise</source>
        <translation>Genau</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
</context>
<context>
    <name>kv::TKVShrinkJobRunner</name>
    <message>
        <source>Stretching</source>
        <translation>Strecken/schrumpfen</translation>
    </message>
    <message>
        <source>Sharpening</source>
        <translation>Schärfen</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>Rand bearbeiten</translation>
    </message>
    <message>
        <source>Create optimized palette</source>
        <translation>Optimale Palette bestimmen</translation>
    </message>
    <message>
        <source>Map to palette</source>
        <translation>Auf Palette abbilden</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>The estimated memory consumption for this calculation is %1. It can take some time to allocate large amounts of memory. Memory allocations can also fail. <byte value="xd"/><byte value="xd"/>Continue anyway?<byte value="xd"/><byte value="xd"/>(You can set the limit for this warning in the options dialog.)</source>
        <translation>Der geschätzte Speicherbedarf für die Berechnung liegt bei %1. Bei der Anforderung von großen Speicherbereichen kann es zu Verzögerungen kommen. Speicheranforderungen können auch fehlschlagen. <byte value="xd"/><byte value="xd"/>Möchten Sie trotzdem fortfahren?<byte value="xd"/><byte value="xd"/>(Über das Optionen-Dialogfenster kann festgelegt werden ab welchem Speicherbedarf diese Warnung angezeigt wird.)</translation>
    </message>
    <message>
        <source>The result would be %1 × %2 pixels.</source>
        <translation>Das Ergebnis wäre %1 × %2 Pixel groß.</translation>
    </message>
    <message>
        <source>The result would need %1; this computer has %2.</source>
        <translation>Das Ergebnis bräuchte %1; dieser Computer hat %2.</translation>
    </message>
    <message>
        <source>The result would need %1; a picture can hold %2.</source>
        <translation>Das Ergebnis bräuchte %1; ein Bild fasst höchstens %2.</translation>
    </message>
</context>
<context>
    <name>kv::TKVStatusBar</name>
    <message>
        <source>READY</source>
        <translation>FERTIG</translation>
    </message>
    <message>
        <source>BUSY</source>
        <translation>BESCHÄFTIGT</translation>
    </message>
    <message>
        <source>ABORTED</source>
        <translation>ABGEBROCHEN</translation>
    </message>
    <message>
        <source>WAITING</source>
        <translation>WARTE</translation>
    </message>
    <message>
        <source>Quality of picture is better than displayed!</source>
        <translation>Bildqualität ist besser als angezeigt!</translation>
    </message>
    <message>
        <source>%1 %</source>
        <extracomment>A zoom in percent, as the status bar shows it.</extracomment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Fit (%1)</source>
        <extracomment>The zoom of a picture fitted to its viewer; %1 is the percentage it comes to.</extracomment>
        <translation>Eingepasst (%1)</translation>
    </message>
</context>
<context>
    <name>kv::TKVTIFFPage</name>
    <message>
        <source>TIFF file format</source>
        <translation>TIFF-Dateiformat</translation>
    </message>
    <message>
        <source>Write options for TIFF files</source>
        <translation>Optionen für das Schreiben von TIFF-Dateien</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Byte order</source>
        <translation>Byteanordnung</translation>
    </message>
    <message>
        <source>True Color as</source>
        <translation>True-Color als</translation>
    </message>
    <message>
        <source>Grayscale (2, 16, 256)</source>
        <translation>Graustufen (2, 16, 256)</translation>
    </message>
    <message>
        <source>Black is zero</source>
        <translation>Schwarz ist Null</translation>
    </message>
    <message>
        <source>White is zero</source>
        <translation>Weiß ist Null</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>No unit</source>
        <translation>Keine Einheit</translation>
    </message>
    <message>
        <source>Inch</source>
        <translation>Inch</translation>
    </message>
    <message>
        <source>Centimeter</source>
        <translation>Zentimeter</translation>
    </message>
</context>
<context>
    <name>kv::TKVWebPPage</name>
    <message>
        <source>WebP file format</source>
        <translation>WebP-Dateiformat</translation>
    </message>
    <message>
        <source>Quality (0...100)</source>
        <translation>Qualität (0...100)</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Verlustfrei</translation>
    </message>
</context>
</TS>
