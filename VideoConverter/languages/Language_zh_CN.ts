<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<!-- Translations authored by hand: texts that carry no Chinese comment
     (forms, one support text) and texts whose comment is not usable as the
     translation (the "mailto:" scheme of a link must stay as it is). Every
     other Chinese text is taken from its comment at build time. -->
<context>
    <name>NoticeDialogClass</name>
    <message>
        <source>Notice</source>
        <translation>请注意</translation>
    </message>
    <message>
        <source>Don&apos;t show this message again.</source>
        <translation>不再显示此窗体</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>mailto:</source>
        <comment>发送邮件到:</comment>
        <translation>mailto:</translation>
    </message>
    <message>
        <source>mailto:</source>
        <comment>邮件地址</comment>
        <translation>mailto:</translation>
    </message>
    <message>
        <source>%1 &lt;br&gt;&lt;br&gt;1: Please contact &lt;a href=&quot;%2&quot;&gt;%3&lt;/a&gt; for help.&lt;br&gt;2: Please attach all files under the following folder in your email:&lt;br&gt; &lt;a href=&quot;%4&quot;&gt;%5&lt;/a&gt;. &lt;br&gt;</source>
        <translation>%1 &lt;br&gt;&lt;br&gt;1: 请联系 &lt;a href=&quot;%2&quot;&gt;%3&lt;/a&gt; 获得帮助.&lt;br&gt;2: 请在邮件中附上以下文件夹中的所有文件:&lt;br&gt; &lt;a href=&quot;%4&quot;&gt;%5&lt;/a&gt;. &lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>ProfileListFrame</name>
    <message>
        <source>Profile ListFrame</source>
        <translation>配置文件列表</translation>
    </message>
    <message>
        <source>Customize profile list.</source>
        <translation>自定义配置文件列表。</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Claim for new format.</source>
        <translation>申请新的格式。</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>申请</translation>
    </message>
    <message>
        <source>Show full profile list/cutsom profile list</source>
        <translation>显示完整的配置文件列表/自定义的配置文件列表</translation>
    </message>
    <message>
        <source>Show All</source>
        <translation>显示全部</translation>
    </message>
    <message>
        <source>One-level view mode or two-level view mode by default.</source>
        <translation>一级视图模式或默认的二级视图模式。</translation>
    </message>
    <message>
        <source>View Mode</source>
        <translation>视图模式</translation>
    </message>
    <message>
        <source>Input keywords.</source>
        <translation>输入关键字。</translation>
    </message>
</context>
<context>
    <name>ProfilePopFrame</name>
    <message>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
    <message>
        <source>Select a profile for your tasks.</source>
        <translation>为您的任务选择一个配置文件。</translation>
    </message>
</context>
</TS>
