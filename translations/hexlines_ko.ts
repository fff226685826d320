<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>hexlines::AreaFiles</name>
    <message>
        <source>Open File</source>
        <translation>파일 열기</translation>
    </message>
    <message>
        <source>Save Output As</source>
        <translation>출력을 다른 이름으로 저장</translation>
    </message>
    <message>
        <source>Opening &quot;%1&quot;…</source>
        <translation>&quot;%1&quot; 여는 중…</translation>
    </message>
    <message>
        <source>Not enough memory to open &quot;%1&quot; (%2).</source>
        <translation>메모리가 부족하여 &quot;%1&quot;(%2)을(를) 열 수 없습니다.</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation>&quot;%1&quot;을(를) 열 수 없습니다: %2</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;…</source>
        <translation>&quot;%1&quot; 저장 중…</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2</source>
        <translation>&quot;%1&quot;을(를) 저장할 수 없습니다: %2</translation>
    </message>
    <message>
        <source>Opened &quot;%1&quot;.</source>
        <translation>&quot;%1&quot;을(를) 열었습니다.</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot; with %2 line breaks.</source>
        <translation>&quot;%1&quot;을(를) %2 줄 바꿈으로 저장했습니다.</translation>
    </message>
    <message>
        <source>it is written in place, and no folder has room for a copy of its old content (%1) to keep meanwhile</source>
        <translation>제자리에 써야 하는데, 쓰는 동안 이전 내용(%1)의 사본을 둘 공간이 있는 폴더가 없습니다</translation>
    </message>
    <message>
        <source>%1. The file may be incomplete.</source>
        <translation>%1. 파일이 불완전할 수 있습니다.</translation>
    </message>
    <message>
        <source>%1. The file may be incomplete; its old content is kept in &quot;%2&quot;.</source>
        <translation>%1. 파일이 불완전할 수 있습니다. 이전 내용은 &quot;%2&quot;에 보관되어 있습니다.</translation>
    </message>
</context>
<context>
    <name>hexlines::AreaSearch</name>
    <message>
        <source>&amp;Find…</source>
        <translation>찾기(&amp;F)…</translation>
    </message>
    <message>
        <source>Find Ne&amp;xt</source>
        <translation>다음 찾기(&amp;X)</translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation>이전 찾기(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Go to Line…</source>
        <translation>줄 이동(&amp;G)…</translation>
    </message>
    <message>
        <source>Found from the start again.</source>
        <translation>처음부터 다시 찾았습니다.</translation>
    </message>
    <message>
        <source>Found from the end again.</source>
        <translation>끝에서부터 다시 찾았습니다.</translation>
    </message>
    <message>
        <source>Cannot find &quot;%1&quot;</source>
        <translation>&quot;%1&quot;을(를) 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>Go to Line</source>
        <translation>줄 이동</translation>
    </message>
    <message>
        <source>&amp;Line number:</source>
        <translation>줄 번호(&amp;L):</translation>
    </message>
</context>
<context>
    <name>hexlines::ByteTextEdit</name>
    <message>
        <source>Not enough memory to paste %1.</source>
        <translation>메모리가 부족하여 %1을(를) 붙여넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>Nothing was pasted: the program that holds the clipboard did not answer.</source>
        <translation>붙여넣은 내용이 없습니다: 클립보드를 가진 프로그램이 응답하지 않았습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to insert %1.</source>
        <translation>메모리가 부족하여 %1을(를) 삽입할 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to undo.</source>
        <translation>메모리가 부족하여 실행 취소할 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to redo.</source>
        <translation>메모리가 부족하여 다시 실행할 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to insert a line break.</source>
        <translation>메모리가 부족하여 줄 바꿈을 삽입할 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to delete %1.</source>
        <translation>메모리가 부족하여 %1을(를) 삭제할 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to move the caret.</source>
        <translation>메모리가 부족하여 커서를 옮길 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to cut %1.</source>
        <translation>메모리가 부족하여 %1을(를) 잘라낼 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to copy %1.</source>
        <translation>메모리가 부족하여 %1을(를) 복사할 수 없습니다.</translation>
    </message>
    <message>
        <source>Not enough memory to drag %1.</source>
        <translation>메모리가 부족하여 %1을(를) 끌어 옮길 수 없습니다.</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>실행 취소(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>다시 실행(&amp;R)</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>잘라내기(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>복사(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>붙여넣기(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>삭제(&amp;D)</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>모두 선택(&amp;A)</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>확대(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Zoom Out</source>
        <translation>축소(&amp;Z)</translation>
    </message>
    <message>
        <source>R&amp;eset Zoom</source>
        <translation>원래 크기(&amp;E)</translation>
    </message>
    <message>
        <source>Not enough memory to drop %1.</source>
        <translation>메모리가 부족하여 %1을(를) 놓을 수 없습니다.</translation>
    </message>
    <message>
        <source>Pasting…</source>
        <translation>붙여넣는 중…</translation>
    </message>
    <message>
        <source>Finding…</source>
        <translation>찾는 중…</translation>
    </message>
    <message>
        <source>Not enough memory to find &quot;%1&quot;.</source>
        <translation>메모리가 부족하여 &quot;%1&quot;을(를) 찾을 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>hexlines::CaretInspector</name>
    <message>
        <source>no character</source>
        <translation>문자 아님</translation>
    </message>
    <message>
        <source>Ln %1, Col %2</source>
        <translation>줄 %1, 열 %2</translation>
    </message>
    <message>
        <source>Byte %1</source>
        <translation>바이트 %1</translation>
    </message>
    <message>
        <source>Hex %1</source>
        <translation>16진 %1</translation>
    </message>
    <message>
        <source>Dec %1</source>
        <translation>10진 %1</translation>
    </message>
    <message>
        <source>Sel %1 B</source>
        <translation>선택 %1 B</translation>
    </message>
    <message>
        <source>Sel %1 B, %2 ch</source>
        <translation>선택 %1 B, %2자</translation>
    </message>
    <message>
        <source>Line %1, column %2, byte %3.</source>
        <translation>%1줄, %2열, %3바이트.</translation>
    </message>
    <message>
        <source>Bytes %1, decimal %2.</source>
        <translation>바이트 %1, 10진수 %2.</translation>
    </message>
    <message>
        <source>End of line.</source>
        <translation>줄 끝.</translation>
    </message>
    <message>
        <source>Character %1.</source>
        <translation>문자 %1.</translation>
    </message>
    <message>
        <source>Selection 1 byte</source>
        <translation>선택 1바이트</translation>
    </message>
    <message>
        <source>Selection %1 bytes</source>
        <translation>선택 %1바이트</translation>
    </message>
    <message>
        <source>, 1 character</source>
        <translation>, 1자</translation>
    </message>
    <message>
        <source>, %1 characters</source>
        <translation>, %1자</translation>
    </message>
</context>
<context>
    <name>hexlines::CodePageSwitch</name>
    <message>
        <source>Not enough memory to change the code page of %1.</source>
        <translation>메모리가 부족하여 %1의 코드 페이지를 바꿀 수 없습니다.</translation>
    </message>
    <message>
        <source>Changing the code page…</source>
        <translation>코드 페이지를 바꾸는 중…</translation>
    </message>
    <message>
        <source>The text areas hold a character that %1 cannot hold; it would become &apos;?&apos;.</source>
        <translation>텍스트 영역에 %1(으)로 나타낼 수 없는 문자가 1개 있습니다. 이 문자는 &apos;?&apos;(으)로 바뀝니다.</translation>
    </message>
    <message>
        <source>The text areas hold %1 characters that %2 cannot hold; each would become &apos;?&apos;.</source>
        <translation>텍스트 영역에 %2(으)로 나타낼 수 없는 문자가 %1개 있습니다. 각 문자는 &apos;?&apos;(으)로 바뀝니다.</translation>
    </message>
    <message>
        <source>Change Code Page</source>
        <translation>코드 페이지 바꾸기</translation>
    </message>
    <message>
        <source>The text areas hold bytes from a file, a paste or a command. Read these bytes anew as %1, or keep the characters they show and write them in %1?</source>
        <translation>텍스트 영역에 파일, 붙여넣기 또는 명령에서 온 바이트가 있습니다. 이 바이트를 %1(으)로 다시 읽을까요, 아니면 지금 보이는 문자를 유지하고 %1(으)로 쓸까요?</translation>
    </message>
    <message>
        <source>&amp;Read the Bytes as %1</source>
        <translation>바이트를 %1(으)로 다시 읽기(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Keep the Characters</source>
        <translation>문자 유지(&amp;K)</translation>
    </message>
</context>
<context>
    <name>hexlines::FindDialog</name>
    <message>
        <source>Match &amp;case</source>
        <translation>대/소문자 구분(&amp;C)</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>다음 찾기(&amp;N)</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>이전 찾기(&amp;P)</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>찾기</translation>
    </message>
    <message>
        <source>Find &amp;what:</source>
        <translation>찾을 내용(&amp;W):</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>hexlines::FormatHint</name>
    <message>
        <source>1 line reads as %1</source>
        <translation>1줄을 %1(으)로 읽을 수 있습니다</translation>
    </message>
    <message>
        <source>%1 lines read as %2</source>
        <translation>%1줄을 %2(으)로 읽을 수 있습니다</translation>
    </message>
    <message>
        <source>&amp;Use %1</source>
        <translation>%1 사용(&amp;U)</translation>
    </message>
</context>
<context>
    <name>hexlines::JobRunner</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>%1: cancelled.</source>
        <translation>%1: 취소했습니다.</translation>
    </message>
</context>
<context>
    <name>hexlines::LinkedLines</name>
    <message>
        <source>Scro&amp;ll Together</source>
        <translation>함께 스크롤(&amp;L)</translation>
    </message>
</context>
<context>
    <name>hexlines::LiveConversion</name>
    <message>
        <source>Not enough memory to convert %1 lines as you type.</source>
        <translation>메모리가 부족하여 입력하는 대로 %1줄을 변환할 수 없습니다.</translation>
    </message>
    <message>
        <source>Converting lines…</source>
        <translation>줄을 변환하는 중…</translation>
    </message>
    <message>
        <source>Convert as you type stopped: %1</source>
        <translation>입력하는 대로 변환이 멈췄습니다: %1</translation>
    </message>
</context>
<context>
    <name>hexlines::MainWindow</name>
    <message>
        <source>Sa&amp;y Caret Details</source>
        <translation>캐럿 정보 읽기(&amp;Y)</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>입력</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>출력</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>Code page</source>
        <translation>코드 페이지</translation>
    </message>
    <message>
        <source>Code page:</source>
        <translation>코드 페이지:</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>형식</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>형식:</translation>
    </message>
    <message>
        <source>lower-case digits</source>
        <translation>소문자 16진수</translation>
    </message>
    <message>
        <source>Writing only: String -&gt; Hex writes a–f in lower case. Hex -&gt; String reads either case under every format but Plain, which reads upper case only.</source>
        <translation>쓰기에만 쓰입니다: String -&gt; Hex가 a–f를 소문자로 씁니다. Hex -&gt; String은 기본을 뺀 모든 형식에서 대문자와 소문자를 다 읽고, 기본은 대문자만 읽습니다.</translation>
    </message>
    <message>
        <source>&amp;Save Output As…</source>
        <translation>출력을 다른 이름으로 저장(&amp;S)…</translation>
    </message>
    <message>
        <source>Line &amp;Breaks</source>
        <translation>줄 바꿈(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;LF (Linux, macOS)</source>
        <translation>LF - Linux, macOS(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;CR LF (Windows)</source>
        <translation>CR LF - Windows(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Open File…</source>
        <translation>파일 열기(&amp;O)…</translation>
    </message>
    <message>
        <source>Plain</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Spaced</source>
        <translation>공백 구분</translation>
    </message>
    <message>
        <source>Colons</source>
        <translation>콜론 구분</translation>
    </message>
    <message>
        <source>C bytes</source>
        <translation>C 바이트</translation>
    </message>
    <message>
        <source>Escaped</source>
        <translation>이스케이프</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>덤프</translation>
    </message>
    <message>
        <source>Not enough memory to convert %1 lines (%2).</source>
        <translation>메모리가 부족하여 %1줄(%2)을 변환할 수 없습니다.</translation>
    </message>
    <message>
        <source>Input line</source>
        <translation>입력 줄</translation>
    </message>
    <message>
        <source>Output line</source>
        <translation>출력 줄</translation>
    </message>
    <message>
        <source>Converting lines…</source>
        <translation>줄을 변환하는 중…</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1줄</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1줄</translation>
    </message>
    <message>
        <source>, 1 error line</source>
        <translation>, 오류 줄 1개</translation>
    </message>
    <message>
        <source>, %1 error lines</source>
        <translation>, 오류 줄 %1개</translation>
    </message>
    <message>
        <source>Convert as
you type</source>
        <translation>입력하는 대로
변환</translation>
    </message>
    <message>
        <source>Convert as you type</source>
        <translation>입력하는 대로 변환</translation>
    </message>
    <message>
        <source>After a command has run, each edit of the input converts the lines it touched again, in that command&apos;s direction, with its settings.</source>
        <translation>명령을 한 번 실행한 뒤에는 입력을 고칠 때마다 고친 줄을 그 명령의 방향과 설정으로 다시 변환합니다.</translation>
    </message>
</context>
</TS>
