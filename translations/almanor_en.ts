<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>almanor::allergens</name>
    <message>
        <source>Allergens List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Allergen Changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CancelChanges</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel Allergens Changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes could not be saved. They are kept; try again or cancel them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe Allergens List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ingredient Allergens List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Declarations %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe Declarations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ingredient Declarations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergen Formatting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the changes to the allergen formatting?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This word cannot be added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The word is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A word cannot hold the bold mark &quot;^&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A word cannot hold a blank, a tab, a line break or any of , ( ) . [ ]</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::allergens::AllergenChoiceWindow</name>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::allergens::AllergenFormattingWindow</name>
    <message>
        <source>Make Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Append Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search Word</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Allergen:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::allergens::AllergenListWindow</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::allergens::DeclarationsWindow</name>
    <message>
        <source>Auto Allergens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Declaration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::app</name>
    <message>
        <source>Almanor Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Almanor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Open Failure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error Encountered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Almanor Nutritional Data Management</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repair Mode Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FLL Library not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Almanor is already running on this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drive of the data directory is not available:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data directory was not found:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data directory does not hold the Almanor database:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open database. Error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data directory cannot be read (permission denied):
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not update table structures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the Almanor Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database is of version %1; this program needs version %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder given with --data-directory is not an Almanor data directory:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no data directory. Choose one with File &gt; Change Data Directory... to work with your data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no data directory. To work with your data, start Almanor with --data-directory FOLDER, naming the folder that holds your data (nutri.dbc). To make a new data directory, run almanor-cli init FOLDER first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data directory is not accessible:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to quit Almanor?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Printers found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not available yet in this version of Almanor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please insert the tutorial disk into drive %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where is the Almanor tutorial?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That folder does not hold the tutorial. Do you want to try another folder?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tutorial could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help page could not be opened:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M&amp;W Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot select current data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Valid data in selected folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no data directory, so this screen cannot open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening the database failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data is not accessible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file is inaccessible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 holds the pass phrase of your data, and other users of this computer could read it. It has been made readable by you only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 holds the pass phrase of your data, and other users of this computer can read it. Make it readable by you only (chmod 600).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nutrition Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Tutorial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Data Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergens List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergen Formatting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database file cannot be opened or read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not an Almanor database, is damaged, or is under another pass phrase.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Data Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Data Directory is:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This folder does not hold valid Almanor data:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access to the database was denied; another program may be using it:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database is damaged:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database does not open with this program&apos;s pass phrase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This appears to be sample data and should not be used for production.
Are you sure you wish to use this data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Source Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drive of this folder is not available:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This folder does not exist:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a file, not a folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This folder cannot be read:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data directory could not be stored in the settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data directory could be made in this folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the data directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an empty folder for the new data directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an empty folder for the sample data directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take DIR into use as the data directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the settings in the INI file FILE instead of the user&apos;s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save a picture of the main window to FILE and quit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --screenshot: open the screen KEY first.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::app::AboutBox</name>
    <message>
        <source>About Almanor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Almanor Data System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Located</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Almanor Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Path:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::app::DataDirectoryWindow</name>
    <message>
        <source>Change...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::app::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Nutrition Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recipe List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Allergens List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergen &amp;Formatting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Printer...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change Data Directory...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Backup Data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore Data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Data Cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Contents...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Almanor...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No data directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::calc</name>
    <message>
        <source>A number is too large to be calculated or shown. The value concerned is shown as asterisks.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This recipe contains itself through its sub-recipes. The repeated recipe was left out of the calculation; please correct the recipe lines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quantities below zero make the weight of a recipe or of one of its parts negative, so its values per 100 g or its percentages cannot be right. Please check the quantities.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Value for %1
A value is a number, &quot;N&quot;, &quot;Tr&quot;, or a number in brackets such as &quot;(2.5)&quot; or &quot;&lt;0.5&gt;&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Ingredients specified</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::data</name>
    <message>
        <source>the sample data book %1 is damaged: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sample allergen %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the sample data book %1 is in none of its places: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the sample data book %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no archive file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive %1 cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot add %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive %1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive %1 is not sound: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive %1 cannot be replaced: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 file(s) could not be read and are missing from the archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder could not record the archive: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; has an empty or reserved name; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; names an absolute path; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; leaves the destination folder; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; has characters that no file name may hold; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; lies in a folder; an archive of a data directory holds its files directly; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; has a name that the restore uses for itself; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is a symbolic link; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is no plain file; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is protected by a password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; uses an unsupported compression.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive %1 does not exist or is no file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive ends prematurely; it is incomplete or damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a zip archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive is damaged: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive cannot be opened: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An entry of the archive cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive holds &quot;%1&quot; twice; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; claims a size that no genuine archive entry has; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive holds no data directory (no %1); nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive holds far too many entries.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive needs %1 but only %2 are free; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database is in use by another user or program. Close every screen and program that uses it and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot move %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot remove %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot move the database: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot finish the restore: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the data directory %1 is being restored, or a restore into it was interrupted and cannot be completed while another user or program uses it (%2); close every program that uses it and try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a restore into the data directory %1 was interrupted and cannot be completed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a restore into the data directory %1 was interrupted and cannot be completed (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be created: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is damaged: %2; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; holds more than it claims; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1: %2; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; is shorter than it claims; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The entry &quot;%1&quot; cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1 to disk: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database in the archive does not open with the pass phrase; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database in the archive does not open (%1); nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive holds reference data (a food composition table), not a data directory; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database in the archive is damaged; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot stage the database: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The journal of the database in the archive cannot be settled; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restore could not be completed (%1); it is completed when the folder is next opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following FoodGroups have no parent:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following Ingredients have no parent:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following Recipes have no parent:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking Recipe Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 non-existent Recipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 non-existent Constituent Recipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 non-existent Constituent Ingredients</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No problems detected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database has no table %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleanup completed successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not complete cleanup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not update the Tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>folder %1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 cannot be read: permission denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database file %1 is damaged or is not an Almanor database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 does not hold an Almanor database (%2 does not exist)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database file %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database file %1 is empty (0 bytes): it is not an Almanor database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database file %1 is not a plain database and no pass phrase is registered for it: it is encrypted, or it is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database file %1 does not open with the pass phrase: it is a database under another pass phrase, or it is damaged or not a database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file %1 is a database, but not an Almanor database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database %1 of the data directory %2 lacks its table &quot;%3&quot;; the data directory is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; holds reference data (a food composition table), not a data directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot move the new database into place: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot remove %1, left by an interrupted creation of a data directory: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 was just made a data directory by another run; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another run is making the folder %1 a data directory just now; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists: the folder already holds a database; choose an empty folder or a new one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 is not empty (it holds %2); choose an empty folder or a new one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write in the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a work folder in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a file, not a folder; choose an empty folder or a new one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no table %1 in the database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no ids left for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: header correct (next free block %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: next free block %2 corrected to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: skipped, the file is shorter than its header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: skipped, the header&apos;s block size is 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: skipped, the file is too large for its block size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the header could not be written (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database is in use by another user or program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use by another user or program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>field %1 cannot hold a value that is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the value %1 does not fit field %2 N(%3,%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>field %1 holds whole numbers only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the value %1 does not fit field %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no table or view %1 in the database</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proximates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Energy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starch and Fibre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatty Acids</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phytosterols...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Individual Sugars...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vitamins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fat-soluble Vitamins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vitamin A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Water Soluble Vitamins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carotenoid Fractions...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vitamin E Fractions...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inorganic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Misc. &amp;&amp; Additional Values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Individual Sugars</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phytosterols</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Carotenoid Fractions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vitamin E Fractions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M&amp;W: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Per 100g)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total values for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>g of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes to :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nutritional Data Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t write changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unquantified for: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These items of the recipe have no quantity or only an estimated one; the totals leave them out or rest on the estimate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Nutritional Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is used in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not currently used in any recipe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print options for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nutrition Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That name is already used at this level and cannot be used here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That name already exists at another level. Do you want to use it here as well?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That name is too long: at most %1 characters fit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This ingredient has changes that are not saved yet. Save the changes to the tree first?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the changes to the tree?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes could not be saved. They are kept: you can try again or cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another user has changed some of the same entries since you opened the tree. Nothing was saved; your changes are kept. Cancel them and reopen the tree to see the other changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This ingredient is used in recipes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Usage button shows where.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to delete it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This group holds ingredients and cannot be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete or move its ingredients first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing can be deleted while the recipe editor is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to discard the changes to the tree?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orphaned Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a group or an ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the selected ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find an ingredient by name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Declarations of the selected ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapse the whole tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close, asking to save changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the M&amp;W reference data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all changes now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergens of the selected ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipes that use the selected ingredient</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::AddItemDialog</name>
    <message>
        <source>Heading (this level)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub-Heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is Allergen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::DetailWindow</name>
    <message>
        <source>Total</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::FindDialog</name>
    <message>
        <source>Find </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ingredient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::IngredientEditorWindow</name>
    <message>
        <source>Allergens:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Declarations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UnQuantified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::IngredientOptionsDialog</name>
    <message>
        <source>Percentages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weights</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Declarations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::IngredientTreeWindow</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M&amp;&amp;W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::RenameDialog</name>
    <message>
        <source>Change Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is Allergen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to use the new name?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::ingredients::UsageWindow</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::maintenance</name>
    <message>
        <source>Problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chosen archive is read-only and cannot be replaced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive already exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Do you want to overwrite it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The database is in use by another screen, user or program. Close it everywhere and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Not Possible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some data files are in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You do not have permission to replace the old archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backing up...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup commencing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File skipped:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files Processed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files Skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder to back up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zip files (*.zip *.ZIP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder this archive was made from is not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This archive was made from a different folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to restore it anyway?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Different Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Not Possible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program&apos;s own folder cannot be the destination.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid Destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore commencing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive ends prematurely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restored data is valid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The restored data failed its check: Repair Mode Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder to restore into</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compressed zip files (*.zip *.ZIP)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data cleanup needs the data to itself. Close the other screens and make sure no other user or program has the data open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::maintenance::BackupScreen</name>
    <message>
        <source>Data Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include Log Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::maintenance::CleanupScreen</name>
    <message>
        <source>Data Clean Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clean Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::maintenance::RestoreScreen</name>
    <message>
        <source>Data Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created on:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::recipes::AddRecipeDialog</name>
    <message>
        <source>Heading (this level)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub-Heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::recipes::RecipeGridModel</name>
    <message>
        <source>Open this sub-recipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this ingredient in the ingredient tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark or unmark this line as deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Amount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expand</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::recipes::RecipeTreeWindow</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allergens</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reference</name>
    <message>
        <source>food &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Foods: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Groups: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields mapped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>by its heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns skipped: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows without a food code, left out: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group codes without a name in the map (their foods are in the nearest named group): </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cells rejected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names shortened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 is too large to be read in memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2, column %3 &quot;%4&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not UTF-8 text; save the table as UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 has no column &quot;%2&quot; (named by &quot;%3&quot; of the map %4); its columns are %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is not an XLSX workbook: it is not a zip archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 is an old binary spreadsheet (XLS); save it as XLSX or CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 has no sheets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 has no sheet &quot;%2&quot; (named by the map %3); its sheets are %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 has no heading row (row %2, as the map %3 says)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2, column %3: the heading is not UTF-8 text; save the table as UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2: the row has %3 cells, the heading row %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2, column %3: a cell beyond the last heading (the row has %4 cells, the heading row %5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; (%2, column %3): a second column of that heading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 has no column &quot;%2&quot; (the food code, by which sheets are joined)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; (its field %2 is mapped already)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the food code &quot;%2&quot; is also the code of row %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cut to %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the reference database lacks a table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a file, not a folder; name a new folder for the reference data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; is not empty; name a new folder for the reference data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot use &quot;%1&quot; as a folder name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write in the folder &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a work folder in &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make the folder &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; was filled while the reference data was built; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot move the reference data into &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(not UTF-8 text)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the food &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the food &quot;%1&quot; has no name; it is left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a value: a number, N, Tr, (number) or &lt;number&gt; was expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the number has too many digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>longer than the field&apos;s %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>longer than the field&apos;s %1 characters once converted to %2 (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2, column %3: the cell holds %4 bytes, more than the %5 a cell may hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2, column %3: the quoted cell that begins on line %4 is never closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, row %2, column %3: text after the closing quote of a quoted cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the table %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table %1 is larger than 1 GiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the table %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;%2&quot; must be a text (a column heading)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;%2&quot; must be a row number from 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: not valid JSON: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: not a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: unknown key &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;sheets&quot; must be a list of sheet names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;firstDataRow&quot; must come after the heading rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;delimiter&quot; must be one character other than a quote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;code&quot; (the column of the food&apos;s code) is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;name&quot; (the column of the food&apos;s name) is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: unknown key &quot;group.%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;group.column&quot; is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;group.kind&quot; must be &quot;name&quot;, &quot;path&quot; or &quot;code&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;group.separator&quot; must not be empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;group.names&quot; must map group codes to names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;group&quot; must be a column heading or an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;fields&quot; must map field names to columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;fields.%2&quot;: %2 is not a nutrient field of the reference table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;fields.%2&quot; is given twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: unknown key &quot;fields.%2.%3&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;fields.%2.unit&quot;: &quot;%3&quot; is not a unit (g, mg, ug, kJ, kcal)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;fields.%2.unit&quot;: %3 does not convert to %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a field without a unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;fields.%2&quot; must be a column heading or {&quot;column&quot;, &quot;unit&quot;}</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;notes&quot; must map field names to columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;notes.%2&quot;: %2 is not a nutrient field of the reference table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: &quot;tagnames&quot; must be true or false</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1 cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the map %1: larger than 16 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is refused: its part %2 unpacks to more than %3 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 cannot be read (part %2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged (part %2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is refused: its parts unpack to more than %2 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is not an XLSX workbook: the zip archive has no %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: its part %2 is not well-formed XML (%3 at byte %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open the workbook %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: the sheet &quot;%2&quot; has no part</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 has no sheet &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: the part %2 of the sheet &quot;%3&quot; is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, sheet &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: the sheet &quot;%2&quot; has a row numbered %3 out of order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: the sheet &quot;%2&quot; has a cell &quot;%3&quot; out of order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: the sheet &quot;%2&quot; has a cell beyond the last column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the workbook %1 is damaged: the sheet &quot;%2&quot;, row %3, column %4 names a shared string that does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>McCance &amp; Widdowson&apos;s V6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desc, etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find a reference food by name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the food&apos;s nutrient values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the food&apos;s description, comments and notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the reference data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That reference food is no longer there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M&amp;W:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Reference Food</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preserve M&amp;W Tree Structure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The food could not be taken over: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reports</name>
    <message>
        <source>there is no recipe with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no ingredient with id %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be read from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>was not found in any folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>was not found in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a tag opened here is not closed with &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other templates cannot be included (&quot;{{&gt;%1}}&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the tag marks cannot be changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a tag holds no name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the section &quot;%1&quot; is closed but was never opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the section &quot;%1&quot; is closed while the section &quot;%2&quot; opened on line %3 is still open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is not one this report gives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the section &quot;%1&quot; opened here is not closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report layout %1, line %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report layout %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the layout could not be read from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the layout is missing from the reports folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no value (counted as 0) for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not determined (N, counted as 0) for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: only an estimate for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: only a bracketed value for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: only a trace (counted as 0) for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no labelling value, so the composition value was used, for %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines of sub-recipes name ingredients that no longer exist (ids %1); they add nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values not determined or estimated:<byte value="xd"/>
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recipe has no lines, so there is nothing to put on a label.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recipe weighs nothing, so it has no values per 100 g to put on a label.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recipe weighs less than nothing (quantities below zero), so its values cannot be labelled. Please check the quantities.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recipe has 0 portions per recipe, so it has no portion. Enter the portions per recipe, type a portion weight, or choose per 100 g only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A portion must weigh more than 0 g.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A declared value of the recipe comes to less than nothing (quantities below zero), so it cannot be labelled. Please check the quantities.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recipe weight / %1 portions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the portion&apos;s weight in grams (a number such as 30 or 42.5).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No file was named for the PDF.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF file %1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF file %1 could not be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The label could not be sent to the printer %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report could not be sent to the printer %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer %1 did not take the whole label.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer %1 did not take the whole report.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer %1 is no longer installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Printers found.

The report can still be saved as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Footer Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not update data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Report as PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The footer texts could not be read; the report is printed without them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report was not printed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reports::LabelWindow</name>
    <message>
        <source>Per 100 g only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Per 100 g and per portion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portion of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>% of reference intakes per 100 g</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>g</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No label.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the label as PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reports::PrinterChoiceDialog</name>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer Setup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printer is installed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reports::ReportFooterDialog</name>
    <message>
        <source>Suggested Use: Company Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Suggested Use: Disclaimer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Section A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Section B</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reports::ReportPreviewDialog</name>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>almanor::reports::SelectReportDialog</name>
    <message>
        <source>Standard Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Footer Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
