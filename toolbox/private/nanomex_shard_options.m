function opts = nanomex_shard_options(args, form, engines)
%NANOMEX_SHARD_OPTIONS  The NAME, VALUE options of NANOMEX_SHARD.
%   OPTS = NANOMEX_SHARD_OPTIONS(ARGS, FORM, ENGINES) reads the options in
%   the cell ARGS (names in any case, as MATLAB's and Octave's own
%   functions take them) for the module of FORM, ENGINES the engines' names
%   that option 'engine' may give besides 'auto'. OPTS has the fields
%   block, workers ([] for all), engine, then ([] for none), timeout and
%   folder ('' for the default). A name that is not an option, or a value
%   that does not fit, is refused: nothing is ignored.
opts = struct('block', form.block, 'workers', [], 'engine', 'auto', 'then', [], ...
              'timeout', 30, 'folder', '');
names = fieldnames(opts)';
if mod(numel(args), 2) ~= 0
  error('nanomex:nanomex_shard:option', 'nanomex_shard: options come in NAME, VALUE pairs');
end
for k = 1:2:numel(args)
  name = args{k};
  v = args{k + 1};
  if ~(ischar(name) && size(name, 1) == 1 && any(strcmpi(name, names)))
    error('nanomex:nanomex_shard:option', 'nanomex_shard: unknown option %s (%s)', ...
          describe_name(name), strjoin(names, ', '));
  end
  name = lower(name);
  switch name
    case {'block', 'workers'}
      ok = isnumeric(v) && isreal(v) && isscalar(v) && v >= 1 && v == fix(v) && isfinite(v);
      what = 'a positive whole number';
    case 'timeout'
      ok = isnumeric(v) && isreal(v) && isscalar(v) && v > 0 && ~isnan(v);
      what = 'a positive number of seconds';
    case 'engine'
      ok = ischar(v) && any(strcmp(v, ['auto', engines]));
      what = ['one of ''' strjoin(['auto', engines], ''', ''') ''''];
    case 'then'
      ok = isa(v, 'function_handle') && isscalar(v);
      what = 'a function handle';
    case 'folder'
      ok = ischar(v) && size(v, 1) == 1 && ~isempty(v);
      what = 'the name of a folder';
  end
  if ~ok
    error('nanomex:nanomex_shard:option', 'nanomex_shard: option ''%s'' must be %s', name, what);
  end
  if isnumeric(v)
    v = double(v);
  end
  opts.(name) = v;
end
end

function text = describe_name(name)
if ischar(name) && size(name, 1) <= 1
  text = ['''' name ''''];
else
  text = sprintf('of class %s', class(name));
end
end
