<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
        <source>Almanor is already running in this machine</source>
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
        <source>Invalid Value for %1</source>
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
</context>
</TS>
