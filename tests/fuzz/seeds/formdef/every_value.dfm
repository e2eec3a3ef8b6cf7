object Form1: TForm1
  Left = 273
  Top = -152
  Big = +9223372036854775807
  Small = -9223372036854775808
  AlphaBlend = True
  BorderIcons = []
  Caption = 'It''s a '#39'ruler'#39
  Hint = 'first line ' +
    'second'#13#10 +
    #9'third'
  Font.Style = [fsBold, fsItalic]
  Font.Name = 'MS Sans Serif'
  OnCreate = FormCreate
  object Image1: TImage
    Align = alClient
    Picture.Data = {
      0954506E67496D616765
      89504e470d0a1a0a}
  end
  OBJECT Panel1: TPanel
    Width = 500
    object Label1: TLabel
      Caption = ''
    End
  END
end
